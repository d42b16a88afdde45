#pragma once

// Deterministic texts for the engine's benchmark: ordinary prose with addresses at three
// densities, and texts built to defeat a naive scanner.

#include <cstddef>
#include <string>

#include "engine/code_units.h"

namespace veilmark::bench {

enum class Profile {
    kSparse,   // about one address per 4 KiB, few distinct
    kTypical,  // about one address per 200 bytes, Zipf-repeated from 10,000
    kDense,    // about one address per 40 bytes, Zipf-repeated from 100,000
};

// Prose in the given profile, about `bytes` bytes once encoded (UTF-8 for 8-bit units, UTF-16
// otherwise): addresses in angle brackets, after "mailto:", before punctuation, in mixed letter
// case, among words in and outside ASCII.
template <CodeUnit Unit>
std::basic_string<Unit> ProseText(Profile profile, std::size_t bytes);

enum class Hostile {
    kGluedToken,       // one token without whitespace: listed addresses glued end to end
    kAtSigns,          // nothing but "@"
    kLetterAt,         // "a@" repeated
    kLongLocalPart,    // addresses with 100,000-character local parts
    kMillionDistinct,  // a million distinct addresses, each twice
};

// 8-bit; a few ordinary addresses come first, so that there is always something to replace.
std::string HostileText(Hostile kind, std::size_t bytes);

}  // namespace veilmark::bench
