#include <algorithm>

#include "engine/address_table_impl.h"
#include "engine/char_class.h"
#include "engine/fold_hash.h"
#include "engine/unit_classes.h"

namespace veilmark {
namespace {

void NoteUnits(std::string_view part, std::array<bool, 128>& seen) {
    for (char c : part) {
        const auto value = static_cast<unsigned char>(c);
        seen[value] = true;
        if (value >= 'a' && value <= 'z') {
            seen[value - ('a' - 'A')] = true;
        } else if (value >= 'A' && value <= 'Z') {
            seen[value + ('a' - 'A')] = true;
        }
    }
}

void NoteLength(std::size_t length, std::vector<std::uint8_t>& lengths) {
    if (lengths.size() <= length) {
        lengths.resize(length + 1);
    }
    lengths[length] = 1;
}

std::vector<std::uint32_t> LongestAtMost(const std::vector<std::uint8_t>& lengths) {
    std::vector<std::uint32_t> atMost(lengths.size());
    std::uint32_t longest = 0;
    for (std::size_t n = 0; n < lengths.size(); ++n) {
        if (lengths[n]) {
            longest = static_cast<std::uint32_t>(n);
        }
        atMost[n] = longest;
    }
    return atMost;
}

}  // namespace

// Entries that the pattern rejects cannot come from the scanner and are left out: the walks
// count on exactly one "@" in each address, and the masks of such entries need not keep the
// length. Of entries equal but for letter case, the first one counts.
AddressTable::AddressTable(const std::vector<std::string>& addresses, MaskMode mode,
                           Reporter& reporter)
    : impl_(std::make_unique<Impl>()) {
    Impl& impl = *impl_;
    for (const std::string& address : addresses) {
        if (!IsValidEmail(address)) {
            continue;
        }
        std::string mask = AnonEmail(address, mode, reporter);
        if (mask.size() != address.size()) {
            continue;
        }
        const std::string_view whole(address);
        const auto [number, added] = impl.addresses.Insert(whole, detail::FoldedHash(whole));
        if (!added) {
            continue;
        }
        impl.masks.push_back(std::move(mask));
        const std::size_t at = whole.find('@');
        const std::string_view local = whole.substr(0, at);
        const std::string_view domain = whole.substr(at + 1);
        const std::uint32_t localNumber =
            impl.locals.Insert(local, detail::RollingHash(local)).first;
        const std::uint32_t domainNumber =
            impl.domains.Insert(domain, detail::RollingHash(domain)).first;
        impl.pairs.emplace(Impl::PairKey(localNumber, domainNumber), number);
        NoteLength(local.size(), impl.isLocalLength);
        NoteLength(domain.size(), impl.isDomainLength);
        NoteUnits(local, impl.inLocal);
        NoteUnits(domain, impl.inDomain);
        impl.longestLocal = std::max(impl.longestLocal, local.size());
        impl.longestDomain = std::max(impl.longestDomain, domain.size());
        impl.longestAddress = std::max(impl.longestAddress, address.size());
    }
    impl.isLocalLength.resize(impl.longestLocal + 1);
    impl.isDomainLength.resize(impl.longestDomain + 1);
    for (int c = 0; c < 128; ++c) {
        const auto unit = static_cast<char>(c);
        if ((impl.inLocal[c] && !detail::HasClass(unit, detail::kLocalChar)) ||
            (impl.inDomain[c] && !detail::InDomainClass(unit))) {
            impl.patternClasses = false;
        }
    }
    impl.localAtMost = LongestAtMost(impl.isLocalLength);
    impl.domainAtMost = LongestAtMost(impl.isDomainLength);
}

AddressTable::~AddressTable() = default;
AddressTable::AddressTable(AddressTable&&) noexcept = default;
AddressTable& AddressTable::operator=(AddressTable&&) noexcept = default;

std::size_t AddressTable::size() const {
    return impl_ ? impl_->masks.size() : 0;
}

std::size_t AddressTable::LongestAddress() const {
    return impl_ ? impl_->longestAddress : 0;
}

}  // namespace veilmark
