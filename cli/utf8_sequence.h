#pragma once

#include <cstddef>
#include <string_view>

namespace veilmark::cli {

// The length of the well-formed UTF-8 sequence at the start of text (1 for an ASCII byte), or 0
// when none begins there: a stray continuation byte, an overlong form, a surrogate, a code point
// above U+10FFFF or a sequence cut short.
std::size_t Utf8SequenceLength(std::string_view text);

}  // namespace veilmark::cli
