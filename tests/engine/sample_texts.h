#pragma once

// Generated texts for the engine's tests: words (some outside ASCII), addresses that nest in and
// overlap one another, in mixed letter case, wrapped in the punctuation that real texts put
// around addresses, joined by delimiters, by other whitespace or by nothing at all.

#include <random>
#include <string>
#include <string_view>

#include "engine/code_units.h"

namespace veilmark::samples {

std::u32string RandomText(std::mt19937& random, int pieces);

// Short strings over the units that matter to the address pattern, and valid addresses of every
// form with a few random edits: both answers of the pattern are common among them.
std::string RandomCandidate(std::mt19937& random);
std::string EditedAddress(std::mt19937& random);

// Bytes as units of a wider type, value for value (0x80 and above stay above).
template <CodeUnit Unit>
std::basic_string<Unit> Widen(std::string_view bytes) {
    std::basic_string<Unit> wide;
    for (char c : bytes) {
        wide.push_back(static_cast<Unit>(static_cast<unsigned char>(c)));
    }
    return wide;
}

}  // namespace veilmark::samples
