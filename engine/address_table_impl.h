#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/folded_key_set.h"
#include "engine/text_masker.h"

namespace veilmark {

// The listed addresses indexed for the replacement's walks away from each "@": whole addresses,
// and local parts and domains on their own so that most walks end after one or two look-ups.
struct AddressTable::Impl {
    std::vector<std::string> masks;  // by address number, in the order listed
    detail::FoldedKeySet addresses;
    detail::FoldedKeySet locals;
    detail::FoldedKeySet domains;
    std::vector<std::uint8_t> isLocalLength;   // [n]: some local part has n units
    std::vector<std::uint8_t> isDomainLength;  // [n]: some domain has n units
    std::size_t longestLocal = 0;
    std::size_t longestDomain = 0;
    std::size_t longestAddress = 0;
    // The ASCII units that occur in some local part, resp. some domain, in either letter case.
    // A walk stops at any other unit.
    std::array<bool, 128> inLocal{};
    std::array<bool, 128> inDomain{};
};

}  // namespace veilmark
