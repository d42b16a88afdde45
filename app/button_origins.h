#pragma once

#include <string_view>

namespace veilmark::origin {

// The origin texts of the reports of the window's start-up and of its buttons, in the old
// program's names, which users quote when they send a report.
inline constexpr std::string_view kFormLoad = "in Maskwright2021/08/31.Form1.Form_Load ";
inline constexpr std::string_view kAddFiles = "in Maskwright2021/08/31.Form1.PushButton1_Click ";
inline constexpr std::string_view kPickOutputFolder =
    "in Maskwright2021/08/31.Form1.PushButton3_Click ";
inline constexpr std::string_view kAddFolder = "in Maskwright2021/08/31.Form1.PushButton4_Click ";
inline constexpr std::string_view kFeatureRequest =
    "in Maskwright2021/08/31.Form1.PushButton5_Click ";
inline constexpr std::string_view kClearList = "in Maskwright2021/08/31.Form1.PushButton6_Click ";
inline constexpr std::string_view kLoadSamples = "in Maskwright2021/08/31.Form1.PushButton7_Click ";

}  // namespace veilmark::origin
