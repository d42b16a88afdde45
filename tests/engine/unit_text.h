#pragma once

// Slow, obvious helpers over texts of any unit width, for checking the engine's results, and the
// engine's two passes over a whole text, through the streaming lister and masker that runs use.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/address_table.h"
#include "engine/mask.h"
#include "engine/scanner.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "sample_texts.h"

namespace veilmark::samples {

template <CodeUnit Unit>
std::basic_string<Unit> FoldCase(std::basic_string<Unit> text) {
    for (Unit& unit : text) {
        if (unit >= Unit{'A'} && unit <= Unit{'Z'}) {
            unit = static_cast<Unit>(unit - Unit{'A'} + Unit{'a'});
        }
    }
    return text;
}

// Every place, overlapping ones included, where a listed address occurs, letter case ignored:
// [begin, end) pairs.
template <CodeUnit Unit>
std::vector<std::pair<std::size_t, std::size_t>> AllOccurrences(
    const std::basic_string<Unit>& text, const std::vector<std::string>& listed) {
    const std::basic_string<Unit> folded = FoldCase(text);
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const std::string& address : listed) {
        const std::basic_string<Unit> needle = FoldCase(Widen<Unit>(address));
        for (std::size_t at = folded.find(needle); at != std::basic_string<Unit>::npos;
             at = folded.find(needle, at + 1)) {
            found.emplace_back(at, at + needle.size());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

template <CodeUnit Unit>
std::vector<std::string> Listed(const std::basic_string<Unit>& text) {
    AddressTable seen;
    return ExtractEmailToArray<Unit>(text, seen);
}

// The second pass over a whole text, with the given table, in chunks of chunkUnits (0: one
// chunk). Counts the occurrences replaced into *occurrences when given.
template <CodeUnit Unit>
std::basic_string<Unit> MaskWithTable(const std::basic_string<Unit>& text,
                                      const AddressTable& table, MaskMode mode,
                                      std::size_t chunkUnits = 0,
                                      std::uint64_t* occurrences = nullptr) {
    StreamingMasker<Unit> masker(table, mode);
    const std::basic_string_view<Unit> whole(text);
    const std::size_t step = chunkUnits == 0 ? std::max<std::size_t>(text.size(), 1) : chunkUnits;
    std::basic_string<Unit> out;
    for (std::size_t at = 0; at < whole.size(); at += step) {
        out += masker.Feed(whole.substr(at, step));
    }
    out += masker.Finish();
    if (occurrences != nullptr) {
        *occurrences = masker.Occurrences();
    }
    return out;
}

struct MaskCounts {
    std::uint64_t occurrences = 0;  // occurrences replaced
    std::size_t addresses = 0;      // distinct addresses listed
};

// Both passes over a whole text, as a run makes them over a file.
template <CodeUnit Unit>
std::basic_string<Unit> Masked(const std::basic_string<Unit>& text, MaskMode mode,
                               std::size_t chunkUnits = 0, MaskCounts* counts = nullptr) {
    AddressTable table;
    StreamingLister<Unit> lister(table);
    const std::basic_string_view<Unit> whole(text);
    const std::size_t step = chunkUnits == 0 ? std::max<std::size_t>(text.size(), 1) : chunkUnits;
    for (std::size_t at = 0; at < whole.size(); at += step) {
        lister.Feed(whole.substr(at, step));
    }
    lister.Finish();
    std::uint64_t occurrences = 0;
    std::basic_string<Unit> masked = MaskWithTable(text, table, mode, chunkUnits, &occurrences);
    if (counts != nullptr) {
        *counts = {occurrences, table.size()};
    }
    return masked;
}

}  // namespace veilmark::samples
