#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/error_report.h"

namespace veilmark {

// True if and only if the whole candidate matches the address pattern.
template <CodeUnit Unit>
bool IsValidEmail(std::basic_string_view<Unit> candidate);
inline bool IsValidEmail(std::string_view candidate) {
    return IsValidEmail<char>(candidate);
}

// The addresses of the text not yet in seen, in order of first appearance, each spelled as at its
// first occurrence; adds them to seen. The listing pass over one chunk: punctuation that no
// address holds ends a token as whitespace does, and each token that holds an "@" is tested
// against the pattern, less one final dot. Addresses are ASCII, so they come back as bytes.
template <CodeUnit Unit>
std::vector<std::string> ExtractEmailToArray(std::basic_string_view<Unit> text, AddressTable& seen,
                                             Reporter& reporter = DiscardReports());

}  // namespace veilmark
