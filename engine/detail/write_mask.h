#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/code_units.h"
#include "engine/detail/char_class.h"

namespace veilmark::detail {

// Writes the mask of an address (one of the pattern, as spelled when listed) into target: what
// AnonEmail gives, without building a string. Full mask: "x" for the local part and the domain's
// first label, the rest kept. Short mask: the first character, dots for the rest of the local
// part, the domain kept.
template <CodeUnit Target, CodeUnit Source>
void PutMask(Target* target, std::basic_string_view<Source> address, bool shortMask) {
    const std::size_t size = address.size();
    std::size_t at = 0;
    while (at < size && !Is(address[at], U'@')) {
        ++at;
    }
    const auto copy = [&](std::size_t i) {
        target[i] = static_cast<Target>(UnitValue(address[i]));
    };
    std::size_t i = 0;
    if (shortMask) {
        for (; i < size && i < 1; ++i) {
            copy(i);
        }
        for (; i < at; ++i) {
            target[i] = Target{'.'};
        }
    } else {
        for (; i < at; ++i) {
            target[i] = Target{'x'};
        }
        for (; i < size && i <= at; ++i) {
            copy(i);
        }
        for (; i < size && !Is(address[i], U'.'); ++i) {
            target[i] = Target{'x'};
        }
    }
    for (; i < size; ++i) {
        copy(i);
    }
}

// Copies a mask of bytes over the units of an occurrence of the same length.
template <CodeUnit Unit>
void CopyMask(Unit* target, const char* mask, std::size_t length) {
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

// Writes the mask of a listed address, spelled as listed, over an occurrence of it. Bytes take
// the spelling whole and then hide what the mask hides, which beats deciding unit by unit.
template <CodeUnit Unit>
void WriteMask(Unit* target, std::string_view address, bool shortMask) {
    if constexpr (sizeof(Unit) == 1) {
        CopyMask(target, address.data(), address.size());
        const std::size_t size = address.size();
        std::size_t i = shortMask ? 1 : 0;
        for (; i < size && address[i] != '@'; ++i) {
            target[i] = shortMask ? '.' : 'x';
        }
        if (!shortMask) {
            for (++i; i < size && address[i] != '.'; ++i) {
                target[i] = 'x';
            }
        }
    } else {
        PutMask(target, address, shortMask);
    }
}

}  // namespace veilmark::detail
