#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_units.h"
#include "engine/error_report.h"
#include "engine/fold_hash.h"
#include "engine/folded_key_set.h"

namespace veilmark {

// The addresses listed so far, letter case ignored. Addresses are ASCII by the pattern, so the
// keys are the addresses with ASCII letters lowered.
class SeenAddresses {
public:
    // True when the address (any letter case) was not there and is now.
    bool Insert(std::string_view address);
    bool Contains(std::string_view address) const;
    std::size_t size() const { return keys_.size(); }
    void Clear() { keys_.clear(); }

    // Insert for an address in code units of any width (ASCII by the pattern), without first
    // making a string of it.
    template <CodeUnit Unit>
    bool InsertUnits(std::basic_string_view<Unit> address) {
        return keys_.Insert(address, detail::FoldedHash(address)).second;
    }

private:
    detail::FoldedKeySet keys_;
};

// True if and only if the whole candidate matches the address pattern.
template <CodeUnit Unit>
bool IsValidEmail(std::basic_string_view<Unit> candidate);
inline bool IsValidEmail(std::string_view candidate) {
    return IsValidEmail<char>(candidate);
}

// Replaces each of the 27 blanked punctuation characters by one space, in place.
template <CodeUnit Unit>
void BlankPunctuation(std::span<Unit> text);

// The runs between the four delimiters (LF, TAB, CR, space) that hold both "@" and ".".
template <CodeUnit Unit>
std::vector<std::basic_string_view<Unit>> SplitCandidates(std::basic_string_view<Unit> text);

// The addresses of the text not yet in seen, in order of first appearance, each spelled as at its
// first occurrence; adds them to seen. Addresses are ASCII, so they come back as bytes.
template <CodeUnit Unit>
std::vector<std::string> ExtractEmailToArray(std::basic_string_view<Unit> text, SeenAddresses& seen,
                                             Reporter& reporter = DiscardReports());

}  // namespace veilmark
