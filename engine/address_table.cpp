/*
 * Implements AddressTable on its Impl. Insert admits only addresses the pattern accepts and keys
 * them by a hash that ignores letter case, and Contains looks them up by the same hash. Note
 * gathers the length bounds and per-part character sets of an address. The part indexes over local
 * parts and domains, and the table of their hash pairs, are built lazily on the first parts()
 * call, once, behind a mutex and an atomic pointer. Clear replaces the Impl with a fresh one on
 * the same TableMemory.
 */
#include "engine/address_table.h"

#include <algorithm>
#include <array>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/unit_classes.h"
#include "engine/scanner.h"

namespace veilmark {

void AddressTable::Impl::Note(std::string_view address) {
    const std::size_t at = address.find('@');
    const std::size_t local = at;
    const std::size_t domain = address.size() - at - 1;
    localLengths.Add(local);
    domainLengths.Add(domain);
    longestLocal = std::max(longestLocal, local);
    longestDomain = std::max(longestDomain, domain);
    shortestDomain = std::min(shortestDomain, domain);
    longestAddress = std::max(longestAddress, address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const auto c = static_cast<unsigned char>(address[i]);
        // The "@" itself and bytes of 128 and above fall outside the 128-entry sets.
        if (i == at || c >= 128) {
            continue;
        }
        std::array<bool, 128>& seen = i < at ? inLocal : inDomain;
        seen[c] = true;
        // The folded form and, for a lowercase letter, the uppercase form are marked too, so a
        // test with either case finds the character; 'b' marks 'b' and 'B'.
        seen[detail::FoldAscii(c)] = true;
        if (c >= 'a' && c <= 'z') {
            seen[c - ('a' - 'A')] = true;
        }
        const auto unit = static_cast<char>(c);
        // patternClasses turns false once any character lies outside the class its part allows,
        // and nothing here sets it back.
        if (i < at ? !detail::HasClass(unit, detail::kLocalChar) : !detail::InDomainClass(unit)) {
            patternClasses = false;
        }
    }
}

const AddressTable::Impl::Parts& AddressTable::Impl::parts() const {
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished Parts and takes no lock.
    if (const Parts* ready = partsReady_.load(std::memory_order_acquire)) {
        return *ready;
    }
    const std::lock_guard lock(partsMutex_);
    // Checked again under the lock, since another thread may have built the parts between the
    // first load and taking the lock.
    if (parts_ == nullptr) {
        BuildParts();
        partsReady_.store(parts_.get(), std::memory_order_release);
    }
    return *parts_;
}

// One part index at a time, each cut to its distinct parts before the next is built, so that
// only one stands at its full size; in batches, whose slots are fetched from memory together so
// that their waits overlap.
// Built aside and kept only when whole: a refused allocation leaves no half-built index behind
// for the next call to take.
void AddressTable::Impl::BuildParts() const {
    auto parts = std::make_unique<Parts>(addresses.size(), *memory);
    const auto build = [&](detail::PartIndex& index, detail::PartIndex::Part part) {
        index = detail::PartIndex(part, addresses.size(), *memory);
        struct Pending {
            std::uint32_t reference;
            std::uint64_t hash;
        };
        constexpr std::size_t kBatch = 16;
        std::array<Pending, kBatch> batch;
        std::size_t pending = 0;
        const auto flush = [&] {
            for (std::size_t i = 0; i < pending; ++i) {
                index.Insert(addresses, batch[i].reference, batch[i].hash);
            }
            pending = 0;
        };
        addresses.ForEachReference([&](std::uint32_t reference, const char* entry) {
            const std::string_view address = detail::AddressStore::Spelling(entry);
            const std::size_t at = address.find('@');
            const std::uint64_t hash = detail::RollingHash(part == detail::PartIndex::Part::kLocal
                                                               ? address.substr(0, at)
                                                               : address.substr(at + 1));
            index.Prefetch(hash);
            batch[pending++] = {reference, hash};
            if (pending == kBatch) {
                flush();
            }
        });
        // Inserts the last, partial batch; for 100 addresses that is the last 4, after six full
        // batches of 16.
        flush();
        index.ShrinkToFit(addresses);
    };
    build(parts->domains, detail::PartIndex::Part::kDomain);
    build(parts->locals, detail::PartIndex::Part::kLocal);
    addresses.ForEach([&](const char* entry) {
        const std::string_view address = detail::AddressStore::Spelling(entry);
        const std::size_t at = address.find('@');
        // Each pair holds the separate RollingHash values of the local part and the domain, the
        // same hashes the part indexes are built from.
        parts->pairs.Add(detail::RollingHash(address.substr(0, at)),
                         detail::RollingHash(address.substr(at + 1)));
    });
    parts_ = std::move(parts);
}

AddressTable::AddressTable() : AddressTable(DefaultTableMemory()) {}

AddressTable::AddressTable(std::shared_ptr<TableMemory> memory)
    : impl_(std::make_unique<Impl>(std::move(memory))) {}

// Entries that the pattern rejects cannot come from the scanner and are left out: the walks
// count on exactly one "@" in each address, and on masks that keep the length.
AddressTable::AddressTable(const std::vector<std::string>& addresses) : AddressTable() {
    impl_->addresses.Reserve(addresses.size());
    for (const std::string& address : addresses) {
        Insert(address);
    }
}

AddressTable::~AddressTable() = default;
AddressTable::AddressTable(AddressTable&&) noexcept = default;
AddressTable& AddressTable::operator=(AddressTable&&) noexcept = default;

bool AddressTable::Insert(std::string_view address) {
    // The pattern check comes first, so a rejected address is never hashed; FoldedHash is also
    // what Contains uses, which makes both ignore letter case.
    return IsValidEmail(address) && impl_->Add(address, detail::FoldedHash(address));
}

bool AddressTable::Contains(std::string_view address) const {
    return impl_->addresses.Find(address, detail::FoldedHash(address)) != nullptr;
}

std::vector<std::string> AddressTable::Addresses() const {
    std::vector<std::string> spelled;
    // size() also counts longAddresses, which are not spelled here, so the reserve can exceed what
    // is pushed.
    spelled.reserve(size());
    impl_->addresses.ForEach(
        [&](const char* entry) { spelled.emplace_back(detail::AddressStore::Spelling(entry)); });
    return spelled;
}

std::size_t AddressTable::size() const {
    // A moved-from table has no Impl and reports zero.
    return impl_ ? impl_->addresses.size() + impl_->longAddresses.size() : 0;
}

std::size_t AddressTable::LongestAddress() const {
    return impl_ ? std::max<std::size_t>(impl_->longestAddress,
                                         static_cast<std::size_t>(impl_->longAddresses.Longest()))
                 : 0;
}

void AddressTable::Clear() {
    // The TableMemory is taken before the reset, so the new Impl draws on the same one.
    std::shared_ptr<TableMemory> memory = Memory();
    impl_.reset();  // its memory first, in case the budget is tight
    impl_ = std::make_unique<Impl>(std::move(memory));
}

std::shared_ptr<TableMemory> AddressTable::Memory() const {
    // A moved-from table falls back to the default memory.
    return impl_ ? impl_->memory : DefaultTableMemory();
}

}  // namespace veilmark
