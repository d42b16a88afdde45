#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folded_key_set.h"
#include "engine/part_index.h"
#include "engine/text_masker.h"
#include "engine/write_mask.h"

namespace veilmark {

// The listed addresses indexed for the replacement's walks away from each "@". Whole addresses,
// each with its mask beside it, answer the common case in one look-up. Local parts and domains
// on their own, under the rolling hash, answer the rest; they are indexed on first need, since
// most texts never need them.
struct AddressTable::Impl {
    struct Parts {
        explicit Parts(std::size_t addresses)
            : locals(addresses), domains(addresses), pairs(addresses) {}
        detail::PartIndex locals;
        detail::PartIndex domains;
        detail::PairIndex pairs;  // local and domain number -> the address's entry
    };

    detail::FoldedKeySet addresses;  // under FoldedHash; each with its mask as companion
    bool shortMask = false;          // the mask of the addresses: set before the first one is added
    std::vector<std::uint8_t> isLocalLength{0};   // [n]: some local part has n units
    std::vector<std::uint8_t> isDomainLength{0};  // [n]: some domain has n units
    std::vector<std::uint32_t> localAtMost;       // [n]: the longest local part of at most n units
    std::vector<std::uint32_t> domainAtMost;      // [n]: the longest domain of at most n units
    std::size_t longestLocal = 0;
    std::size_t longestDomain = 0;
    std::size_t shortestDomain = ~std::size_t{0};
    std::size_t longestAddress = 0;
    // The ASCII units that occur in some local part, resp. some domain, in either letter case.
    // The exact walks stop at any other unit.
    std::array<bool, 128> inLocal{};
    std::array<bool, 128> inDomain{};
    // Every listed address has the pattern's usual form (no brackets): its local part and domain
    // hold only units of the pattern's local and domain classes.
    bool patternClasses = true;

    // Adds an address of the pattern (exactly one "@") with its mask, made here unless given;
    // false when it is there already, letter case ignored.
    template <CodeUnit Unit>
    bool Add(std::basic_string_view<Unit> address, std::uint64_t hash, std::string_view mask = {}) {
        const auto writeMask = [&](char* place) {
            if (mask.size() == address.size()) {
                std::memcpy(place, mask.data(), mask.size());
            } else {
                detail::PutMask(place, address, shortMask);
            }
        };
        if (!addresses.Insert(address, hash, writeMask).second) {
            return false;
        }
        std::size_t at = 0;
        while (!detail::Is(address[at], U'@')) {
            ++at;
        }
        NoteLengths(at, address.size() - at - 1);
        return true;
    }

    // To be called once every address is in, before any search.
    void Complete();

    const Parts& parts() const {
        std::call_once(partsBuilt_, [this] { BuildParts(); });
        return *parts_;
    }

private:
    void NoteLengths(std::size_t local, std::size_t domain) {
        Note(local, isLocalLength);
        Note(domain, isDomainLength);
        longestLocal = std::max(longestLocal, local);
        longestDomain = std::max(longestDomain, domain);
        shortestDomain = std::min(shortestDomain, domain);
        longestAddress = std::max(longestAddress, local + 1 + domain);
    }

    static void Note(std::size_t length, std::vector<std::uint8_t>& lengths) {
        if (lengths.size() <= length) {
            lengths.resize(length + 1);
        }
        lengths[length] = 1;
    }

    void BuildParts() const;

    mutable std::once_flag partsBuilt_;
    mutable std::unique_ptr<Parts> parts_;
};

}  // namespace veilmark
