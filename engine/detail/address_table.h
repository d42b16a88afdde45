#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/detail/address_store.h"
#include "engine/detail/char_class.h"
#include "engine/detail/length_set.h"
#include "engine/detail/long_addresses.h"
#include "engine/detail/part_index.h"
#include "engine/table_memory.h"

namespace veilmark {

// The listed addresses indexed for the masking pass's walks away from each "@". Whole addresses
// answer the common case in one look-up. Local parts and domains on their own, under the rolling
// hash, answer the rest; they are indexed on first need, since most texts never need them.
struct AddressTable::Impl {
    struct Parts {
        Parts(std::size_t addresses, TableMemory& memory)
            : locals(detail::PartIndex::Part::kLocal, 0, memory),
              domains(detail::PartIndex::Part::kDomain, 0, memory),
              pairs(addresses, memory) {}
        detail::PartIndex locals;
        detail::PartIndex domains;
        detail::PairFilter pairs;
    };

    explicit Impl(std::shared_ptr<TableMemory> tableMemory)
        : memory(std::move(tableMemory)), addresses(*memory) {}

    // First, so that it outlives every array that it holds.
    const std::shared_ptr<TableMemory> memory;
    detail::AddressStore addresses;  // under FoldedHash
    // Addresses listed by their place in the text instead (see StreamingLister); the fields
    // below and the parts describe the others alone.
    detail::LongAddresses longAddresses;
    detail::LengthSet localLengths;
    detail::LengthSet domainLengths;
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

    // Adds an address of the pattern (exactly one "@"); false when it is there already, letter
    // case ignored.
    template <CodeUnit Unit>
    bool Add(std::basic_string_view<Unit> address, std::uint64_t hash) {
        const auto [entry, added] = addresses.Insert(address, hash);
        if (added) {
            Note(detail::AddressStore::Spelling(entry));
        }
        return added;
    }

    // Built on the first call, once for all threads; the table must not change after.
    const Parts& parts() const;

private:
    void Note(std::string_view address);
    void BuildParts() const;

    mutable std::mutex partsMutex_;
    mutable std::atomic<const Parts*> partsReady_{nullptr};
    mutable std::unique_ptr<Parts> parts_;
};

}  // namespace veilmark
