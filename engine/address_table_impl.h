#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/folded_key_set.h"
#include "engine/part_index.h"
#include "engine/text_masker.h"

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
        detail::PairIndex pairs;  // local and domain number -> the address's mask
    };

    detail::FoldedKeySet addresses;               // under FoldedHash; payload: the mask
    std::vector<std::uint8_t> isLocalLength{0};   // [n]: some local part has n units
    std::vector<std::uint8_t> isDomainLength{0};  // [n]: some domain has n units
    std::vector<std::uint32_t> localAtMost;       // [n]: the longest local part of at most n units
    std::vector<std::uint32_t> domainAtMost;      // [n]: the longest domain of at most n units
    std::size_t longestLocal = 0;
    std::size_t longestDomain = 0;
    std::size_t longestAddress = 0;
    // The ASCII units that occur in some local part, resp. some domain, in either letter case.
    // The exact walks stop at any other unit.
    std::array<bool, 128> inLocal{};
    std::array<bool, 128> inDomain{};
    // Every listed address has the pattern's usual form (no brackets): its local part and domain
    // hold only units of the pattern's local and domain classes.
    bool patternClasses = true;

    // Adds an address of the pattern (exactly one "@") with its mask of the same length; false
    // when it is there already, letter case ignored.
    template <CodeUnit Unit>
    bool Add(std::basic_string_view<Unit> address, std::uint64_t hash, std::string_view mask) {
        if (!addresses.Insert(address, hash, mask).second) {
            return false;
        }
        NoteParts(address);
        return true;
    }

    // To be called once every address is in.
    void Complete();

    const Parts& parts() const {
        std::call_once(partsBuilt_, [this] { BuildParts(); });
        return *parts_;
    }

private:
    template <CodeUnit Unit>
    void NoteParts(std::basic_string_view<Unit> address) {
        std::size_t at = 0;
        while (!detail::Is(address[at], U'@')) {
            ++at;
        }
        const std::size_t domain = address.size() - at - 1;
        Note(at, isLocalLength);
        Note(domain, isDomainLength);
        for (std::size_t i = 0; i < address.size(); ++i) {
            const char32_t folded = detail::FoldedValue(address[i]);
            std::array<bool, 128>& seen = i < at ? inLocal : inDomain;
            if (i != at && folded < 128) {
                seen[folded] = true;
                if (folded >= 'a' && folded <= 'z') {
                    seen[folded - ('a' - 'A')] = true;
                }
            }
        }
        longestLocal = std::max(longestLocal, at);
        longestDomain = std::max(longestDomain, domain);
        longestAddress = std::max(longestAddress, address.size());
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
