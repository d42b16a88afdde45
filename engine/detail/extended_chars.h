#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code_units.h"

// What a character is to the extended recogniser, and how characters are read from code units
// in each text format: bytes as UTF-8 or Windows-1252 (see ByteText), 16-bit units as UTF-16,
// 32-bit units as code points. Units that do not form a character (a lone surrogate, a broken UTF-8
// sequence) are one character of kind kOther, so they end an address as a space does.
namespace veilmark::detail {

enum class CharKind : std::uint8_t {
    kOther,
    kLetter,      // ASCII letters and letters (or marks) beyond ASCII
    kDigit,       // ASCII digits
    kHyphen,      // "-"
    kUnderscore,  // "_"
    kDot,         // "."
    kSpecial,     // the other characters of a dot-atom: !#$%&'*+/=?^`{|}~
    kAt,
};

// A letter, digit or mark beyond ASCII: every code point above U+007F but the controls, the
// spaces, the blocks of punctuation and symbols, surrogates, private use and noncharacters.
// A coarse reading of the Unicode categories, enough to tell words from the punctuation and
// symbols that stand around addresses, without a table of every letter.
constexpr bool IsWideLetter(char32_t c) {
    if (c < 0xC0) {
        return c == 0xAA || c == 0xB5 || c == 0xBA;
    }
    if (c == 0xD7 || c == 0xF7) {
        return false;
    }
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr Range kNotLetters[] = {
        {0x037E, 0x037E}, {0x0387, 0x0387},   {0x055A, 0x055F},   {0x0589, 0x058A},
        {0x05BE, 0x05BE}, {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05F3, 0x05F4},
        {0x0600, 0x060F}, {0x061B, 0x061F},   {0x066A, 0x066D},   {0x06D4, 0x06D4},
        {0x0964, 0x0965}, {0x0E4F, 0x0E4F},   {0x0E5A, 0x0E5B},   {0x10FB, 0x10FB},
        {0x1360, 0x1368}, {0x166D, 0x166E},   {0x1680, 0x1680},   {0x169B, 0x169C},
        {0x16EB, 0x16ED}, {0x17D4, 0x17DA},   {0x1800, 0x180F},   {0x2000, 0x206F},
        {0x2070, 0x209F}, {0x20A0, 0x20FF},   {0x2190, 0x245F},   {0x2500, 0x2BFF},
        {0x2CF9, 0x2CFF}, {0x2E00, 0x2E7F},   {0x2FF0, 0x3004},   {0x3008, 0x3020},
        {0x3030, 0x3030}, {0x303D, 0x303F},   {0x30FB, 0x30FB},   {0xD800, 0xF8FF},
        {0xFD3E, 0xFD3F}, {0xFE10, 0xFE1F},   {0xFE30, 0xFE6F},   {0xFEFF, 0xFEFF},
        {0xFF00, 0xFF0F}, {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},   {0xFF5B, 0xFF65},
        {0xFFE0, 0xFFFF}, {0x1F000, 0x1FBFF}, {0xE0000, 0xE0FFF}, {0xF0000, 0xFFFFFFFF},
    };
    for (const Range& range : kNotLetters) {
        if (c < range.first) {
            return true;
        }
        if (c <= range.last) {
            return false;
        }
    }
    return true;
}

constexpr CharKind KindOf(char32_t c) {
    if (c >= 0x80) {
        return IsWideLetter(c) ? CharKind::kLetter : CharKind::kOther;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return CharKind::kLetter;
    }
    if (c >= '0' && c <= '9') {
        return CharKind::kDigit;
    }
    switch (c) {
        case '-':
            return CharKind::kHyphen;
        case '_':
            return CharKind::kUnderscore;
        case '.':
            return CharKind::kDot;
        case '@':
            return CharKind::kAt;
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '/':
        case '=':
        case '?':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
        case '~':
            return CharKind::kSpecial;
        default:
            return CharKind::kOther;
    }
}

// The Windows-1252 bytes above 0x7F that are letters: ƒ Š Œ Ž š œ ž Ÿ ª µ º and the Latin-1
// letters from À to ÿ but × and ÷.
constexpr bool IsWindows1252Letter(unsigned char byte) {
    switch (byte) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return byte >= 0xC0 && byte != 0xD7 && byte != 0xF7;
    }
}

// How 8-bit text is read. A file with the UTF-8 mark is UTF-8 throughout. A file without a mark
// is Windows-1252, yet most such files are UTF-8 written without the mark: there a valid UTF-8
// sequence of two bytes or more is read as the one character it encodes, and any other byte as
// its Windows-1252 character. Windows-1252 text seldom forms such sequences ("Ã©" does).
enum class ByteText { kWindows1252, kUtf8 };

// One character: its kind and the units it spans.
struct Char {
    CharKind kind;
    std::size_t units;
};

inline constexpr Char kBrokenUnit{CharKind::kOther, 1};

// The UTF-8 sequence at data[i], within [i, end); kBrokenUnit when there is none.
inline Char Utf8At(const char* data, std::size_t i, std::size_t end) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(data[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {KindOf(lead), 1};
    }
    std::size_t length;
    char32_t c;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kBrokenUnit;
    }
    if (end - i < length || byte(1) < low || byte(1) > high) {
        return kBrokenUnit;
    }
    c = (c << 6) | (byte(1) & 0x3Fu);
    for (std::size_t k = 2; k < length; ++k) {
        if ((byte(k) & 0xC0u) != 0x80) {
            return kBrokenUnit;
        }
        c = (c << 6) | (byte(k) & 0x3Fu);
    }
    return {KindOf(c), length};
}

// The character that begins at data[i]; i < end.
template <CodeUnit Unit>
Char CharAt(const Unit* data, std::size_t i, std::size_t end, ByteText bytes) {
    const char32_t unit = UnitValue(data[i]);
    if constexpr (sizeof(Unit) == 1) {
        if (unit < 0x80) {
            return {KindOf(unit), 1};
        }
        const Char sequence = Utf8At(data, i, end);
        if (sequence.units > 1 || bytes == ByteText::kUtf8) {
            return sequence;
        }
        return {IsWindows1252Letter(static_cast<unsigned char>(unit)) ? CharKind::kLetter
                                                                      : CharKind::kOther,
                1};
    } else if constexpr (sizeof(Unit) == 2) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < end) {
                const char32_t next = UnitValue(data[i + 1]);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    return {KindOf(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)), 2};
                }
            }
            return kBrokenUnit;
        }
        return {unit >= 0xDC00 && unit <= 0xDFFF ? CharKind::kOther : KindOf(unit), 1};
    } else {
        return {KindOf(unit), 1};
    }
}

// The character that ends just before data[i]; begin < i. Looks back no further than begin.
template <CodeUnit Unit>
Char CharBefore(const Unit* data, std::size_t begin, std::size_t i, ByteText bytes) {
    const char32_t unit = UnitValue(data[i - 1]);
    if constexpr (sizeof(Unit) == 1) {
        if (unit < 0x80) {
            return {KindOf(unit), 1};
        }
        // Back over continuation bytes to the lead, then read forward: the sequence counts only
        // when it ends exactly here.
        std::size_t lead = i - 1;
        while (lead > begin && i - lead < 4 && (UnitValue(data[lead]) & 0xC0u) == 0x80) {
            --lead;
        }
        const Char found = Utf8At(data, lead, i);
        if (found.units > 1 && lead + found.units == i) {
            return found;
        }
        return bytes == ByteText::kUtf8 ? kBrokenUnit : CharAt(data, i - 1, i, bytes);
    } else if constexpr (sizeof(Unit) == 2) {
        if (unit >= 0xDC00 && unit <= 0xDFFF && i - 1 > begin) {
            const Char pair = CharAt(data, i - 2, i, bytes);
            if (pair.units == 2) {
                return pair;
            }
        }
        return CharAt(data, i - 1, i, bytes);
    } else {
        return CharAt(data, i - 1, i, bytes);
    }
}

}  // namespace veilmark::detail
