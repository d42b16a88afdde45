#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/code_units.h"

namespace veilmark::detail {

// The index of the first unit equal to target in [from, size), or size.
template <CodeUnit Unit>
inline std::size_t FindUnit(const Unit* data, std::size_t from, std::size_t size, Unit target) {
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
