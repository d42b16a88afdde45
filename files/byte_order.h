#pragma once

#include <bit>
#include <cstddef>

#include "files/text_format.h"

namespace veilmark {

// True when the format's units are stored in the other byte order than this machine's.
constexpr bool NeedsByteSwap(TextFormat format) {
    const bool bigEndianFile =
        format == TextFormat::UnicodeBigEndian || format == TextFormat::Utf32BigEndian;
    const bool littleEndianFile = format == TextFormat::Unicode || format == TextFormat::Utf32;
    if constexpr (std::endian::native == std::endian::little) {
        return bigEndianFile;
    } else {
        return littleEndianFile;
    }
}

constexpr char16_t SwapBytes(char16_t unit) {
    return static_cast<char16_t>((unit >> 8) | (unit << 8));
}

constexpr char32_t SwapBytes(char32_t unit) {
    return (unit >> 24) | ((unit >> 8) & 0x0000FF00u) | ((unit << 8) & 0x00FF0000u) | (unit << 24);
}

constexpr char SwapBytes(char unit) {
    return unit;
}

}  // namespace veilmark
