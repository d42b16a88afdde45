#include <algorithm>

#include "engine/address_table_impl.h"
#include "engine/char_class.h"
#include "engine/fold_hash.h"

namespace veilmark {
namespace {

void NoteUnits(std::string_view part, std::array<bool, 128>& seen) {
    for (char c : part) {
        const auto value = static_cast<unsigned char>(c);
        seen[value] = true;
        seen[detail::FoldAscii(value)] = true;
        if (value >= 'a' && value <= 'z') {
            seen[value - ('a' - 'A')] = true;
        }
    }
}

void NoteLength(std::size_t length, std::vector<std::uint8_t>& lengths) {
    if (lengths.size() <= length) {
        lengths.resize(length + 1);
    }
    lengths[length] = 1;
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
        if (!impl.addresses.Insert(std::string_view(address), detail::FoldedHash<char>(address))
                 .second) {
            continue;
        }
        impl.masks.push_back(std::move(mask));
        const std::size_t at = address.find('@');
        const std::string_view local = std::string_view(address).substr(0, at);
        const std::string_view domain = std::string_view(address).substr(at + 1);
        impl.locals.Insert(local, detail::FoldedHash(local));
        impl.domains.Insert(domain, detail::FoldedHash(domain));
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
