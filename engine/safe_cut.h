#pragma once

#include <cstddef>
#include <string_view>

#include "engine/code_units.h"
#include "engine/detail/char_class.h"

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
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (detail::IsSafeCut(text[i])) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace veilmark
