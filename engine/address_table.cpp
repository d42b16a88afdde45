#include <algorithm>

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

void AddressTable::Impl::BuildParts() const {
    parts_ = std::make_unique<Parts>(addresses.size());
    addresses.ForEach([&](const detail::FoldedKeySet::Entry& entry) {
        const std::size_t at = entry.key.find('@');
        const std::string_view local = entry.key.substr(0, at);
        const std::string_view domain = entry.key.substr(at + 1);
        parts_->pairs.Insert(parts_->locals.Insert(local, detail::RollingHash(local)),
                             parts_->domains.Insert(domain, detail::RollingHash(domain)),
                             entry.payload.data());
    });
}

// Entries that the pattern rejects cannot come from the scanner and are left out: the walks
// count on exactly one "@" in each address, and the masks of such entries need not keep the
// length. Of entries equal but for letter case, the first one counts.
AddressTable::AddressTable(const std::vector<std::string>& addresses, MaskMode mode,
                           Reporter& reporter)
    : impl_(std::make_unique<Impl>()) {
    impl_->addresses.Reserve(addresses.size());
    for (const std::string& address : addresses) {
        if (!IsValidEmail(address)) {
            continue;
        }
        const std::string mask = AnonEmail(address, mode, reporter);
        const std::string_view whole(address);
        if (mask.size() == address.size()) {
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
