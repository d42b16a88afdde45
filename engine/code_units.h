#pragma once

#include <concepts>
#include <type_traits>

namespace veilmark {

// The code units a text can be scanned in: bytes (ANSI or UTF-8), 16-bit or 32-bit units.
template <class Unit>
concept CodeUnit =
    std::same_as<Unit, char> || std::same_as<Unit, char16_t> || std::same_as<Unit, char32_t>;

// A unit's value as an unsigned number, so that bytes of 0x80 and above compare as such.
template <CodeUnit Unit>
constexpr char32_t UnitValue(Unit unit) {
    return static_cast<char32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

}  // namespace veilmark
