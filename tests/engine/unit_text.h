#pragma once

// Slow, obvious helpers over texts of any unit width, for checking the engine's results.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/scanner.h"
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
    SeenAddresses seen;
    return ExtractEmailToArray<Unit>(text, seen);
}

}  // namespace veilmark::samples
