/*
 * Test helper that builds the exact bytes of a text file in each TextFormat and gives each format
 * a short name for test output. EncodeFile first sets the byte string to the format's mark. It
 * then encodes every code point through one of three lambdas that all append to that same string.
 * FormatName maps each format to the name used in parameterized test names.
 */
#pragma once

#include <string>
#include <string_view>

#include "files/text_format.h"

namespace veilmark::testing {

// The bytes of a file of the format holding the text: its mark, then the text in the format's
// units (UTF-8 bytes for both 8-bit formats).
inline std::string EncodeFile(TextFormat format, std::u32string_view text) {
    std::string bytes;
    // Appends the low width bytes of unit, most significant first when bigEndian. For example,
    // 0x1234 at width 2 gives 0x12 0x34 big-endian and 0x34 0x12 otherwise.
    auto put = [&](char32_t unit, int width, bool bigEndian) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            bytes += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    auto putUtf16 = [&](char32_t c, bool bigEndian) {
        // Code points from 0x10000 up become a surrogate pair. For 0x1F600, 0xF600 >> 10 = 0x3D
        // gives 0xD83D, and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10), 2, bigEndian);
            put(0xDC00 + ((c - 0x10000) & 0x3FF), 2, bigEndian);
        } else {
            put(c, 2, bigEndian);
        }
    };
    auto putUtf8 = [&](char32_t c) {
        // Uses one to four bytes, chosen by the code point's range. For U+00FC, 0xFC >> 6 = 3
        // gives the lead byte 0xC3, and 0xFC & 0x3F = 0x3C gives 0xBC.
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    // The mark is assigned to the still empty string, so it comes before every encoded unit; Ansi
    // gets no mark.
    switch (format) {
        case TextFormat::Ansi:
            break;
        case TextFormat::Utf8:
            bytes = "\xEF\xBB\xBF";
            break;
        case TextFormat::Unicode:
            bytes = "\xFF\xFE";
            break;
        case TextFormat::UnicodeBigEndian:
            bytes = "\xFE\xFF";
            break;
        case TextFormat::Utf32:
            // The string is built with an explicit length of 4 because the literal holds zero
            // bytes, which would otherwise end it early.
            bytes = std::string("\xFF\xFE\0\0", 4);
            break;
        case TextFormat::Utf32BigEndian:
            bytes = std::string("\0\0\xFE\xFF", 4);
            break;
    }
    for (char32_t c : text) {
        // Ansi shares the UTF-8 path, so non-ASCII text in an Ansi file is written as multi-byte
        // sequences.
        switch (format) {
            case TextFormat::Ansi:
            case TextFormat::Utf8:
                putUtf8(c);
                break;
            case TextFormat::Unicode:
            case TextFormat::UnicodeBigEndian:
                putUtf16(c, format == TextFormat::UnicodeBigEndian);
                break;
            case TextFormat::Utf32:
            case TextFormat::Utf32BigEndian:
                put(c, 4, format == TextFormat::Utf32BigEndian);
                break;
        }
    }
    return bytes;
}

inline const char* FormatName(TextFormat format) {
    switch (format) {
        case TextFormat::Ansi:
            return "Ansi";
        case TextFormat::Utf8:
            return "Utf8";
        case TextFormat::Unicode:
            return "Utf16LE";
        case TextFormat::UnicodeBigEndian:
            return "Utf16BE";
        case TextFormat::Utf32:
            return "Utf32LE";
        case TextFormat::Utf32BigEndian:
            return "Utf32BE";
    }
    // Reached only for a value outside the listed enumerators.
    return "?";
}

}  // namespace veilmark::testing
