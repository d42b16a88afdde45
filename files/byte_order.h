#pragma once

#include <bit>
#include <cstddef>

#include "files/text_format.h"

namespace veilmark {

// True when the format's units are stored in the other byte order than this machine's.
constexpr bool NeedsByteSwap(TextFormat format) {
    const bool bigEndianFile = format == TextFormat::Utf16Be || format == TextFormat::Utf32Be;
    const bool littleEndianFile = format == TextFormat::Utf16Le || format == TextFormat::Utf32Le;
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

// Swaps count units from in to out (which may be the same place). Blocks of a fixed length let
// the compiler turn the inner loop into vector code at the default optimisation level.
template <class Unit>
void SwapUnits(const Unit* in, Unit* out, std::size_t count) {
    constexpr std::size_t kBlock = 64;
    std::size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            out[i + j] = SwapBytes(in[i + j]);
        }
    }
    for (; i < count; ++i) {
        out[i] = SwapBytes(in[i]);
    }
}

}  // namespace veilmark
