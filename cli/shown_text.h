#pragma once

#include <string>
#include <string_view>

namespace veilmark::cli {

// Text as a terminal may safely show it on one line: control characters (C0, DEL and the C1
// range U+0080 to U+009F), bytes that are not UTF-8 and the backslash itself are written as
// escapes ("\n", "\t", "\x1b", "\u009b", "\\"); everything else passes unchanged. A name
// with a newline or an escape sequence can then neither split a report nor steer the terminal.
std::string ShownText(std::string_view text);

}  // namespace veilmark::cli
