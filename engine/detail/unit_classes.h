#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/code_units.h"
#include "engine/detail/char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The address classes of sixteen units at a time, for the walks away from an "@". With SSE2,
// 8- and 16-bit units are classified in a few vector instructions; otherwise, and for 32-bit
// units, one unit at a time through the class table.
namespace veilmark::detail {

// Bit i stands for units[i].
struct UnitMasks {
    std::uint32_t local;   // letters, digits, "_", "-", "."
    std::uint32_t domain;  // letters, digits, "-", "."
    std::uint32_t letter;
    std::uint32_t dot;
};

inline constexpr std::size_t kMaskUnits = 16;

template <CodeUnit Unit>
inline UnitMasks ClassifyUnits(const Unit* units) {
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) <= 2) {
        __m128i bytes;
        if constexpr (sizeof(Unit) == 1) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
        } else {
            // Units above 0xff saturate to 0xff or 0, which belong to no class.
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8));
            bytes = _mm_packus_epi16(first, second);
        }
        auto below = [](__m128i value, int shift, int count) {
            // value + shift maps the range onto -128 .. -128 + count - 1 (bytes are signed)
            return _mm_cmplt_epi8(_mm_add_epi8(value, _mm_set1_epi8(static_cast<char>(shift))),
                                  _mm_set1_epi8(static_cast<char>(-128 + count)));
        };
        const __m128i letter = below(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 128 - 'a', 26);
        const __m128i digit = below(bytes, 128 - '0', 10);
        const __m128i dot = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
        const __m128i hyphen = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
        const __m128i underscore = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_'));
        const __m128i domain = _mm_or_si128(_mm_or_si128(letter, digit), _mm_or_si128(hyphen, dot));
        auto bits = [](__m128i mask) {
            return static_cast<std::uint32_t>(_mm_movemask_epi8(mask));
        };
        return {bits(_mm_or_si128(domain, underscore)), bits(domain), bits(letter), bits(dot)};
    }
#endif
    UnitMasks masks{};
    for (std::size_t i = 0; i < kMaskUnits; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        const Unit unit = units[i];
        masks.local |= HasClass(unit, kLocalChar) ? bit : 0;
        masks.domain |= HasClass(unit, kLabelChar) || Is(unit, U'.') ? bit : 0;
        masks.letter |= HasClass(unit, kLetter) ? bit : 0;
        masks.dot |= Is(unit, U'.') ? bit : 0;
    }
    return masks;
}

#if defined(__SSE2__)
// Sixteen units as bytes; 16-bit units above 0xff saturate to 0xff or 0, which are in no class
// and no boundary.
template <CodeUnit Unit>
inline __m128i LoadAsBytes(const Unit* units) {
    if constexpr (sizeof(Unit) == 1) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    } else {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 8)));
    }
}
#endif

// The first index in [from, limit) whose unit is a delimiter or a blanked character, or limit.
template <CodeUnit Unit>
inline std::size_t BoundaryAt(const Unit* data, std::size_t from, std::size_t limit) {
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) <= 2) {
        auto in = [](__m128i bytes, char first, char last) {
            // bytes - first, taken as signed after a shift by 128, below last - first + 1
            const __m128i shifted =
                _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - first)));
            return _mm_cmplt_epi8(shifted,
                                  _mm_set1_epi8(static_cast<char>(-128 + last - first + 1)));
        };
        auto is = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        for (; from + kMaskUnits <= limit; from += kMaskUnits) {
            const __m128i bytes = LoadAsBytes(data + from);
            const __m128i boundary = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(is(bytes, '\t'), is(bytes, '\n')),
                             _mm_or_si128(is(bytes, '\r'), in(bytes, ' ', '*'))),
                _mm_or_si128(_mm_or_si128(_mm_or_si128(is(bytes, ','), is(bytes, '/')),
                                          _mm_or_si128(in(bytes, ':', '?'), in(bytes, '[', '^'))),
                             _mm_or_si128(is(bytes, '`'), in(bytes, '{', '~'))));
            const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(boundary));
            if (found != 0) {
                return from + static_cast<std::size_t>(std::countr_zero(found));
            }
        }
    }
#endif
    while (from < limit && !IsBoundary(data[from])) {
        ++from;
    }
    return from;
}

template <CodeUnit Unit>
inline bool InDomainClass(Unit unit) {
    return HasClass(unit, kLabelChar) || Is(unit, U'.');
}

// The first index in [from, limit) whose unit is no domain unit, or limit. The text holds units
// up to readable at least (limit when that is all it tells).
template <CodeUnit Unit>
inline std::size_t DomainRunEnd(const Unit* data, std::size_t from, std::size_t limit,
                                std::size_t readable = 0) {
    for (; from + kMaskUnits <= limit; from += kMaskUnits) {
        const std::uint32_t outside = ~ClassifyUnits(data + from).domain & 0xffffu;
        if (outside != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(outside));
        }
    }
#if defined(__SSE2__)
    // Fewer than sixteen units are left: sixteen are classified all the same where the text holds
    // them, those from limit on counted as outside.
    if constexpr (sizeof(Unit) <= 2) {
        if (from < limit && from + kMaskUnits <= readable) {
            const std::uint32_t pastLimit = 0xffffu & ~((std::uint32_t{1} << (limit - from)) - 1);
            const std::uint32_t outside =
                (~ClassifyUnits(data + from).domain & 0xffffu) | pastLimit;
            return from + static_cast<std::size_t>(std::countr_zero(outside));
        }
    }
#endif
    while (from < limit && InDomainClass(data[from])) {
        ++from;
    }
    return from;
}

// The smallest index i at or after limit such that [i, from) holds local-part units only.
template <CodeUnit Unit>
inline std::size_t LocalRunStart(const Unit* data, std::size_t from, std::size_t limit) {
    for (; from >= limit + kMaskUnits; from -= kMaskUnits) {
        const std::uint32_t outside = ~ClassifyUnits(data + from - kMaskUnits).local & 0xffffu;
        if (outside != 0) {
            return from - kMaskUnits + static_cast<std::size_t>(std::bit_width(outside));
        }
    }
#if defined(__SSE2__)
    // Fewer than sixteen units are left: sixteen are classified all the same where the text holds
    // them (data[0] on), those before limit counted as outside.
    if constexpr (sizeof(Unit) <= 2) {
        if (from > limit && from >= kMaskUnits) {
            const std::uint32_t beforeLimit =
                (std::uint32_t{1} << (kMaskUnits - (from - limit))) - 1;
            const std::uint32_t outside =
                (~ClassifyUnits(data + from - kMaskUnits).local & 0xffffu) | beforeLimit;
            return from - kMaskUnits + static_cast<std::size_t>(std::bit_width(outside));
        }
    }
#endif
    while (from > limit && HasClass(data[from - 1], kLocalChar)) {
        --from;
    }
    return from;
}

}  // namespace veilmark::detail
