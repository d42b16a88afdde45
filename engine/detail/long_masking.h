#pragma once

#include <cstdint>
#include <optional>

#include "engine/detail/long_finder.h"
#include "engine/unit_source.h"

namespace veilmark::detail {

// What a StreamingMasker keeps to mask the addresses its table keeps by their place. Places are
// the text's own, counted from its first unit.
template <CodeUnit Unit>
struct LongMasking {
    UnitSource<Unit> source;
    std::uint64_t textStart = 0;  // where the text's first unit stands in what source reads
    std::size_t heldUnits = std::size_t{1} << 16;  // held back at most, then the text is read ahead
    std::optional<LongFinder<Unit>> finder;
    // Every "@" before it is decided, and no unit before it can still become part of an
    // occurrence: decided ahead of the units fed, from the text read again.
    std::uint64_t clearUntil = 0;
    // An occurrence whose units are masked as they arrive, up to maskDone so far.
    TextOccurrence masking;
    std::uint64_t maskDone = 0;
    bool maskActive = false;
};

}  // namespace veilmark::detail
