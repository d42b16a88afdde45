#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code_units.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veilmark::detail {

#if defined(__SSE2__)
// Bit i set where the 16 bytes at units hold target, 16-bit units: two bits per unit.
template <CodeUnit Unit>
inline std::uint32_t MatchMask(const Unit* units, Unit target) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    if constexpr (sizeof(Unit) == 1) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(target))));
    } else if constexpr (sizeof(Unit) == 2) {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(target)))));
    } else {
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi32(block, _mm_set1_epi32(static_cast<int>(target)))));
    }
}
#endif

// The index of the first unit equal to target in [from, size), or size. Addresses sit a few
// dozen units apart in dense texts: the first blocks are searched in line, and only a long gap
// goes to the library's search for bytes.
template <CodeUnit Unit>
inline std::size_t FindUnit(const Unit* data, std::size_t from, std::size_t size, Unit target) {
#if defined(__SSE2__)
    constexpr std::size_t kBlock = 16 / sizeof(Unit);
    constexpr std::size_t kInLine = sizeof(Unit) == 1 ? 4 : ~std::size_t{0};
    for (std::size_t block = 0; from + kBlock <= size && block < kInLine; ++block) {
        const std::uint32_t match = MatchMask(data + from, target);
        if (match != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(match)) / sizeof(Unit);
        }
        from += kBlock;
    }
#endif
    if constexpr (sizeof(Unit) == 1) {
        if (from >= size) {
            return size;
        }
        const void* hit = std::memchr(data + from, static_cast<unsigned char>(target), size - from);
        return hit == nullptr ? size
                              : static_cast<std::size_t>(static_cast<const Unit*>(hit) - data);
    } else {
        return static_cast<std::size_t>(
            std::find(data + std::min(from, size), data + size, target) - data);
    }
}

}  // namespace veilmark::detail
