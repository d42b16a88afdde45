#include <algorithm>
#include <array>

#include "engine/address_table_impl.h"
#include "engine/char_class.h"
#include "engine/fold_hash.h"
#include "engine/unit_classes.h"

namespace veilmark {
namespace {

std::vector<std::uint32_t> LongestAtMost(const std::vector<std::uint8_t>& lengths) {
    std::vector<std::uint32_t> atMost(lengths.size());
    std::uint32_t longest = 0;
    for (std::size_t n = 0; n < lengths.size(); ++n) {
        if (lengths[n] != 0) {
            longest = static_cast<std::uint32_t>(n);
        }
        atMost[n] = longest;
    }
    return atMost;
}

}  // namespace

void AddressTable::Impl::Complete() {
    addresses.ForEach([&](const char* entry) {
        const std::string_view address = detail::FoldedKeySet::Spelling(entry);
        const std::size_t at = address.find('@');
        for (std::size_t i = 0; i < address.size(); ++i) {
            const auto c = static_cast<unsigned char>(address[i]);
            std::array<bool, 128>& seen = i < at ? inLocal : inDomain;
            if (i != at && c < 128) {
                seen[c] = true;
                seen[detail::FoldAscii(c)] = true;
                if (c >= 'a' && c <= 'z') {
                    seen[c - ('a' - 'A')] = true;
                }
            }
        }
    });
    for (int c = 0; c < 128; ++c) {
        const auto unit = static_cast<char>(c);
        if ((inLocal[c] && !detail::HasClass(unit, detail::kLocalChar)) ||
            (inDomain[c] && !detail::InDomainClass(unit))) {
            patternClasses = false;
        }
    }
    localAtMost = LongestAtMost(isLocalLength);
    domainAtMost = LongestAtMost(isDomainLength);
}

// In batches: the slots of a batch are fetched from memory together, so that their waits overlap.
void AddressTable::Impl::BuildParts() const {
    parts_ = std::make_unique<Parts>(addresses.size());
    struct Pending {
        std::string_view local;
        std::string_view domain;
        const char* entry;
        std::uint64_t localHash;
        std::uint64_t domainHash;
        std::uint32_t localNumber;
        std::uint32_t domainNumber;
    };
    constexpr std::size_t kBatch = 16;
    std::array<Pending, kBatch> batch;
    std::size_t pending = 0;
    auto flush = [&] {
        for (std::size_t i = 0; i < pending; ++i) {
            Pending& part = batch[i];
            part.localNumber = parts_->locals.Insert(part.local, part.localHash);
            part.domainNumber = parts_->domains.Insert(part.domain, part.domainHash);
            parts_->pairs.Prefetch(part.localNumber, part.domainNumber);
        }
        for (std::size_t i = 0; i < pending; ++i) {
            parts_->pairs.Insert(batch[i].localNumber, batch[i].domainNumber, batch[i].entry);
        }
        pending = 0;
    };
    addresses.ForEach([&](const char* entry) {
        const std::string_view address = detail::FoldedKeySet::Spelling(entry);
        const std::size_t at = address.find('@');
        Pending& part = batch[pending++];
        part.local = address.substr(0, at);
        part.domain = address.substr(at + 1);
        part.entry = entry;
        part.localHash = detail::RollingHash(part.local);
        part.domainHash = detail::RollingHash(part.domain);
        parts_->locals.Prefetch(part.localHash);
        parts_->domains.Prefetch(part.domainHash);
        if (pending == kBatch) {
            flush();
        }
    });
    flush();
}

// Entries that the pattern rejects cannot come from the scanner and are left out: the walks
// count on exactly one "@" in each address, and their masks need not keep the length. Of entries
// equal but for letter case, the first one counts.
AddressTable::AddressTable(const std::vector<std::string>& addresses, MaskMode mode,
                           Reporter& reporter)
    : impl_(std::make_unique<Impl>()) {
    impl_->shortMask = mode == MaskMode::ShortMask;
    impl_->addresses.Reserve(addresses.size());
    for (const std::string& address : addresses) {
        const std::string_view whole(address);
        if (!IsValidEmail(whole)) {
            continue;
        }
        const std::string mask = AnonEmail(whole, mode, reporter);
        if (mask.size() == whole.size()) {
            impl_->Add(whole, detail::FoldedHash(whole), mask);
        }
    }
    impl_->Complete();
}

AddressTable::~AddressTable() = default;
AddressTable::AddressTable(AddressTable&&) noexcept = default;
AddressTable& AddressTable::operator=(AddressTable&&) noexcept = default;

std::size_t AddressTable::size() const {
    return impl_ ? impl_->addresses.size() : 0;
}

std::size_t AddressTable::LongestAddress() const {
    return impl_ ? impl_->longestAddress : 0;
}

}  // namespace veilmark
