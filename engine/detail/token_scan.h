#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "engine/detail/char_class.h"
#include "engine/detail/find_unit.h"
#include "engine/detail/unit_classes.h"

namespace veilmark::detail {

// The domain's length once one final dot is dropped, or 0 when that is no domain: the run of
// domain units after the "@" is shorter than 16 units and its classes are in masks.
inline std::size_t ShortDomainLength(const UnitMasks& masks, unsigned run) {
    unsigned length = run;
    if (length > 0 && (masks.dot >> (length - 1) & 1u) != 0) {
        --length;  // a sentence's full stop is not part of the address
    }
    const std::uint32_t dots = masks.dot & ((std::uint32_t{1} << length) - 1);
    // A dot at either end or two in a row leave a label empty.
    if (dots == 0 || (dots & 1u) != 0 || (dots & (dots >> 1)) != 0 || (dots >> (length - 1)) != 0) {
        return 0;
    }
    const auto lastDot = static_cast<unsigned>(std::bit_width(dots) - 1);
    const unsigned topLevel = length - 1 - lastDot;
    const std::uint32_t topLevelBits = ((std::uint32_t{1} << topLevel) - 1) << (lastDot + 1);
    return topLevel >= 2 && (masks.letter & topLevelBits) == topLevelBits ? length : 0;
}

// The same for a run of domain units [at + 1, end) of any length: the candidate's end, or 0.
template <CodeUnit Unit>
std::size_t LongDomainEnd(const Unit* data, std::size_t at, std::size_t end) {
    const std::size_t candidateEnd = end > at + 1 && Is(data[end - 1], U'.') ? end - 1 : end;
    std::size_t labelStart = at + 1;
    for (std::size_t i = at + 1; i < candidateEnd; ++i) {
        if (Is(data[i], U'.')) {
            if (i == labelStart) {
                return 0;
            }
            labelStart = i + 1;
        }
    }
    // The top-level label: two or more letters after a dot that follows a label.
    std::size_t topLevel = candidateEnd;
    while (topLevel > labelStart && HasClass(data[topLevel - 1], kLetter)) {
        --topLevel;
    }
    const bool lettersOnly = topLevel == labelStart;
    return lettersOnly && candidateEnd - labelStart >= 2 && labelStart > at + 2 ? candidateEnd : 0;
}

// The listing pass over a text. Blanking, splitting and the pattern test are fused: a blanked
// character ends a token like a delimiter does, only tokens that hold an "@" can be candidates,
// so only they are visited, and the walks that find a token's ends check the pattern on the way.
// Brackets are blanked, so a token is an address exactly when it has the unbracketed form.
// Calls address(begin, end) for each token, in order, that less any final dot, [begin, end), is
// an address. The text's last token must be complete: the text ends at a boundary unit or at the
// end of the whole text.
template <CodeUnit Unit, class OnAddress>
void ScanAddressTokens(std::basic_string_view<Unit> text, OnAddress&& address) {
    const Unit* data = text.data();
    const std::size_t size = text.size();
    std::size_t cursor = 0;  // every token before it is done; data[cursor] is a boundary
    for (;;) {
        const std::size_t at = FindUnit(data, cursor, size, Unit{'@'});
        if (at == size) {
            return;
        }
        // The local part runs back to the token's start; the previous token's end, a
        // boundary, stops it at the latest.
        const std::size_t begin = LocalRunStart(data, at, std::size_t{0});
        const bool valid = begin < at && HasClass(data[begin], kLocalFirst) &&
                           (begin == 0 || IsBoundary(data[begin - 1]));
        std::size_t end;
        std::size_t candidateEnd = 0;
        if (at + 1 + kMaskUnits <= size) {
            const UnitMasks masks = ClassifyUnits(data + at + 1);
            const std::uint32_t outside = ~masks.domain & 0xffffu;
            if (outside != 0) {
                const auto run = static_cast<unsigned>(std::countr_zero(outside));
                end = at + 1 + run;
                const std::size_t length = valid ? ShortDomainLength(masks, run) : 0;
                candidateEnd = length != 0 ? at + 1 + length : 0;
            } else {
                end = DomainRunEnd(data, at + 1 + kMaskUnits, size);
                candidateEnd = valid ? LongDomainEnd(data, at, end) : 0;
            }
        } else {
            end = DomainRunEnd(data, at + 1, size);
            candidateEnd = valid ? LongDomainEnd(data, at, end) : 0;
        }
        if (end < size && !IsBoundary(data[end])) {
            // The token goes on with something no address holds.
            end = BoundaryAt(data, end, size);
            candidateEnd = 0;
        }
        cursor = end;
        if (candidateEnd != 0) {
            address(begin, candidateEnd);
        }
    }
}

}  // namespace veilmark::detail
