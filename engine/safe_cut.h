#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/code_units.h"
#include "engine/detail/char_class.h"
#include "engine/detail/unit_classes.h"

namespace veilmark {

// Where a text may be cut so that its parts, each listed or masked on its own, give exactly what
// the whole text gives: the index just after its last line feed, tab, carriage return or space,
// or 0 when it holds none.
template <CodeUnit Unit>
std::size_t SafeCutEnd(std::basic_string_view<Unit> text) {
    std::size_t end = text.size();
    while (end > 0 && !detail::IsSafeCut(text[end - 1])) {
        --end;
    }
    return end;
}

// The index just after the text's first line feed, tab, carriage return or space, or 0 when it
// holds none.
template <CodeUnit Unit>
std::size_t FirstSafeCutEnd(std::basic_string_view<Unit> text) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen units at a time: a run of letters without a safe cut is passed over quickly.
    if constexpr (sizeof(Unit) <= 2) {
        for (; i + detail::kMaskUnits <= text.size(); i += detail::kMaskUnits) {
            const __m128i bytes = detail::LoadAsBytes(text.data() + i);
            const __m128i safe =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                             _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
            const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(safe));
            if (found != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(found)) + 1;
            }
        }
    }
#endif
    for (; i < text.size(); ++i) {
        if (detail::IsSafeCut(text[i])) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace veilmark
