#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/code_units.h"

namespace veilmark::detail {

// Puts an ASCII mask over the units of an occurrence of the same length.
template <CodeUnit Unit>
void WriteMask(Unit* target, const char* mask, std::size_t length) {
    if constexpr (sizeof(Unit) == 1) {
        // Fixed-size, overlapping copies: a copy of variable length would be a library call.
        auto copy = [&](std::size_t at, auto word) {
            std::memcpy(&word, mask + at, sizeof(word));
            std::memcpy(target + at, &word, sizeof(word));
        };
        if (length >= 8) {
            std::size_t at = 0;
            for (; at + 8 <= length; at += 8) {
                copy(at, std::uint64_t{});
            }
            if (at < length) {
                copy(length - 8, std::uint64_t{});
            }
        } else if (length >= 4) {
            copy(0, std::uint32_t{});
            copy(length - 4, std::uint32_t{});
        } else {
            for (std::size_t i = 0; i < length; ++i) {
                target[i] = mask[i];
            }
        }
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            target[i] = static_cast<Unit>(static_cast<unsigned char>(mask[i]));
        }
    }
}

}  // namespace veilmark::detail
