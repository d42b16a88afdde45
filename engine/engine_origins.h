#pragma once

#include <string_view>

namespace veilmark::origin {

// The origin texts of the reports the engine makes itself.
inline constexpr std::string_view kScanner =
    "in Maskwright2021/08/31.ExtractEmails.ExtractEmailToArray ";
inline constexpr std::string_view kMasker = "in Maskwright2021/08/31.ExtractEmails.AnonEmail ";

}  // namespace veilmark::origin
