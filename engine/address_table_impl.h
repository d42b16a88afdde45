#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/folded_key_set.h"
#include "engine/text_masker.h"

namespace veilmark {

// The listed addresses indexed for the replacement's walks away from each "@". Whole addresses
// answer the common case in one look-up; local parts and domains on their own, under the rolling
// hash, answer the rest without hashing any text twice.
struct AddressTable::Impl {
    std::vector<std::string> masks;  // by address number, in the order listed
    detail::FoldedKeySet addresses;  // under FoldedHash
    detail::FoldedKeySet locals;     // under RollingHash
    detail::FoldedKeySet domains;    // under RollingHash
    std::unordered_map<std::uint64_t, std::uint32_t> pairs;  // local, domain number -> address
    std::vector<std::uint8_t> isLocalLength;                 // [n]: some local part has n units
    std::vector<std::uint8_t> isDomainLength;                // [n]: some domain has n units
    std::vector<std::uint32_t> localAtMost;   // [n]: the longest local part of at most n units
    std::vector<std::uint32_t> domainAtMost;  // [n]: the longest domain of at most n units
    std::size_t longestLocal = 0;
    std::size_t longestDomain = 0;
    std::size_t longestAddress = 0;
    // The ASCII units that occur in some local part, resp. some domain, in either letter case.
    // A walk stops at any other unit.
    std::array<bool, 128> inLocal{};
    std::array<bool, 128> inDomain{};
    // Every listed address has the pattern's usual form (no brackets): its local part and domain
    // hold only units of the pattern's local and domain classes.
    bool patternClasses = true;

    static std::uint64_t PairKey(std::uint32_t local, std::uint32_t domain) {
        return (std::uint64_t{local} << 32) | domain;
    }
};

}  // namespace veilmark
