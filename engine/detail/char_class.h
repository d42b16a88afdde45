#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/code_units.h"

// What each ASCII character is to the scanner and to the address pattern. Units of 0x80 and
// above have no class at all: they are never a delimiter, never blanked and never part of an
// address, which is what lets 8-bit text be scanned as bytes whatever its encoding.
namespace veilmark::detail {

enum CharClass : std::uint8_t {
    kDelimiter = 1 << 0,   // line feed, tab, carriage return, space
    kBlanked = 1 << 1,     // the punctuation that the scanner turns into spaces
    kLocalChar = 1 << 2,   // letters, digits, "_", "-", "."
    kLocalFirst = 1 << 3,  // letters, digits, "_", "-"
    kLabelChar = 1 << 4,   // letters, digits, "-"
    kLetter = 1 << 5,      // ASCII letters
    kDigit = 1 << 6,       // ASCII digits
    kBoundary = kDelimiter | kBlanked,
};

inline constexpr std::array<std::uint8_t, 128> kCharClasses = [] {
    std::array<std::uint8_t, 128> table{};
    for (char c : {'\n', '\t', '\r', ' '}) {
        table[static_cast<unsigned char>(c)] |= kDelimiter;
    }
    for (char c : std::string_view(",!\"#$%&'()*/:;<=>?[\\]^`{|}~")) {
        table[static_cast<unsigned char>(c)] |= kBlanked;
    }
    for (std::size_t c = 0; c < table.size(); ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (letter) {
            table[c] |= kLetter;
        }
        if (digit) {
            table[c] |= kDigit;
        }
        if (letter || digit || c == '-') {
            table[c] |= kLabelChar | kLocalFirst | kLocalChar;
        }
    }
    table['_'] |= kLocalFirst | kLocalChar;
    table['.'] |= kLocalChar;
    return table;
}();

template <CodeUnit Unit>
constexpr bool HasClass(Unit unit, std::uint8_t classes) {
    const char32_t value = UnitValue(unit);
    return value < 128 && (kCharClasses[value] & classes) != 0;
}

template <CodeUnit Unit>
constexpr bool IsBoundary(Unit unit) {
    return HasClass(unit, kBoundary);
}

// Line feed, tab, carriage return and space: no token of the listing, no address of the
// pattern, no occurrence of a listed address and nothing the extended recogniser takes holds
// one, and their walks stop at it. So a text cut just after one gives the same findings, cut by
// cut, as the whole text; in every encoding, since these units never stand inside a character.
template <CodeUnit Unit>
constexpr bool IsSafeCut(Unit unit) {
    return HasClass(unit, kDelimiter);
}

template <CodeUnit Unit>
constexpr bool Is(Unit unit, char32_t ascii) {
    return UnitValue(unit) == ascii;
}

// The unit with ASCII upper-case letters lowered; every other value unchanged.
constexpr char32_t FoldAscii(char32_t value) {
    return (value >= 'A' && value <= 'Z') ? value + ('a' - 'A') : value;
}

template <CodeUnit Unit>
constexpr char32_t FoldedValue(Unit unit) {
    return FoldAscii(UnitValue(unit));
}

}  // namespace veilmark::detail
