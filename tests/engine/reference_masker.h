#pragma once

// The documented masking algorithm, word for word and slow, to hold the engine against: blank 27
// characters one after the other, split on four delimiters one after the other, test each
// candidate with a regular-expression engine holding the literal pattern, and replace the listed
// addresses one after the other, letter case ignored. Works on bytes.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veilmark::reference {

// The address pattern exactly as documented (190 characters).
inline constexpr std::string_view kAddressPattern =
    R"(^([a-zA-Z0-9_\-])([a-zA-Z0-9_\-\.]*)@(\[((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\.){3}|((([a-zA-Z0-9\-]+)\.)+))([a-zA-Z]{2,}|(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9][0-9]|[0-9])\])$)";

bool IsValidEmail(const std::string& candidate);

// seen holds lower-case keys.
std::vector<std::string> ExtractEmailToArray(std::string text, std::set<std::string>& seen);

std::string AnonEmail(const std::string& address, bool shortMask);

// Every occurrence of find, ASCII letter case ignored, replaced by replacement, searching on
// after each replacement.
std::string ReplaceIgnoringCase(const std::string& text, const std::string& find,
                                const std::string& replacement);

// Lists the text's addresses and replaces them one after the other.
std::string MaskText(const std::string& text, bool shortMask);

}  // namespace veilmark::reference
