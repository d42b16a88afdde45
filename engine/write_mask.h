#pragma once

#include <cstddef>
#include <cstring>

#include "engine/code_units.h"

namespace veilmark::detail {

// Puts an ASCII mask over the units of an occurrence of the same length.
template <CodeUnit Unit>
void WriteMask(Unit* target, const char* mask, std::size_t length) {
    if constexpr (sizeof(Unit) == 1) {
        std::memcpy(target, mask, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            target[i] = static_cast<Unit>(static_cast<unsigned char>(mask[i]));
        }
    }
}

}  // namespace veilmark::detail
