#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/char_class.h"
#include "engine/error_report.h"
#include "engine/find_unit.h"
#include "engine/scanner.h"

namespace veilmark::detail {

// The scanner's loop over candidates, shared by the whole-text scan and the streaming one.
// Blanking and splitting are fused: a blanked character ends a token like a delimiter does, and
// only tokens that hold an "@" can be candidates, so only they are visited.
template <CodeUnit Unit>
class AddressLister {
public:
    AddressLister(SeenAddresses& seen, std::vector<std::string>& found, Reporter& reporter)
        : seen_(&seen), found_(&found), procedure_(origin::kScanner, reporter) {}

    // Lists the addresses of every token of text. The text's last token must be complete: the
    // text ends at a boundary unit or at the end of the whole text.
    void ScanTokens(std::basic_string_view<Unit> text) {
        const Unit* data = text.data();
        const std::size_t size = text.size();
        std::size_t cursor = 0;  // every token before it is done; it is 0 or at a boundary
        for (;;) {
            const std::size_t at = FindUnit(data, cursor, size, Unit{'@'});
            if (at == size) {
                return;
            }
            std::size_t begin = at;
            while (begin > cursor && !IsBoundary(data[begin - 1])) {
                --begin;
            }
            std::size_t end = at + 1;
            while (end < size && !IsBoundary(data[end])) {
                ++end;
            }
            Candidate(text.substr(begin, end - begin));
            cursor = end;
        }
    }

    // One token that holds an "@".
    void Candidate(std::basic_string_view<Unit> token) {
        // A sentence's full stop is not part of the address; only one dot goes.
        if (!token.empty() && Is(token.back(), U'.')) {
            token.remove_suffix(1);
        }
        if (!IsValidEmail(token)) {
            return;
        }
        // The seen-set test and adding the key are one look-up; only adding can fail.
        bool added = false;
        procedure_.Step(126, [&] { added = seen_->InsertUnits(token); });
        if (!added || !procedure_.Step(128, [&] { found_->emplace_back(); })) {
            return;
        }
        procedure_.Step(130, [&] { found_->back().assign(token.begin(), token.end()); });
    }

private:
    SeenAddresses* seen_;
    std::vector<std::string>* found_;
    StepProcedure procedure_;
};

}  // namespace veilmark::detail
