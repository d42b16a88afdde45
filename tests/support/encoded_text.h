/*
 * Encodes code points as UTF-32, UTF-16 or UTF-8 units, with the encoding chosen at compile time
 * by the unit's size; nothing checks that the code points are valid.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/code_units.h"

namespace veilmark::test {

// The text in units of the width: 8-bit units are UTF-8 bytes, 16-bit units UTF-16, 32-bit
// units the code points themselves.
template <CodeUnit Unit>
std::basic_string<Unit> Encode(std::u32string_view text) {
    std::basic_string<Unit> units;
    const auto put = [&](char32_t unit) { units += static_cast<Unit>(unit); };
    for (const char32_t c : text) {
        if constexpr (sizeof(Unit) == 4) {
            put(c);
        } else if constexpr (sizeof(Unit) == 2) {
            if (c < 0x10000) {
                put(c);
            } else {
                // A code point above 0xFFFF becomes a surrogate pair: U+1F600 leaves 0xF600 after
                // the subtraction, giving 0xD83D then 0xDE00.
                put(0xD800 + ((c - 0x10000) >> 10));
                put(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        } else if (c < 0x80) {
            put(c);
        } else if (c < 0x800) {
            // Two-byte UTF-8: U+00E9 gives 0xC3 then 0xA9.
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return units;
}

}  // namespace veilmark::test
