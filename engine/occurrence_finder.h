#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/address_table_impl.h"
#include "engine/char_class.h"
#include "engine/fold_hash.h"

namespace veilmark::detail {

struct Occurrence {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint32_t address = 0;
};

enum class Finding { kNone, kFound, kNeedMore };

// Finds, for one "@" of a text, the occurrence of a listed address that holds it. Every
// occurrence holds exactly one "@", so a left-to-right pass over the "@"s sees occurrences in
// order of their start; for each "@" the finder walks left over at most the longest local part
// and right over at most the longest domain, growing the hashes of every local part and domain
// that end, resp. begin, at the "@", and looks up only lengths that some listed address has.
template <CodeUnit Unit>
class OccurrenceFinder {
public:
    explicit OccurrenceFinder(const AddressTable::Impl& table)
        : table_(&table), base_(HashBase()) {}

    // Of the occurrences that hold the "@" at data[at] and start at or after floor, the one
    // that starts first, and of those the longest. complete: no unit follows data[size - 1];
    // otherwise kNeedMore when units still to come could change the answer.
    Finding At(const Unit* data, std::size_t size, std::size_t at, std::size_t floor, bool complete,
               Occurrence& found) {
        const AddressTable::Impl& table = *table_;
        locals_.clear();
        const std::size_t low =
            std::max(floor, at > table.longestLocal ? at - table.longestLocal : 0);
        std::uint64_t hash = 0;
        std::uint64_t power = 1;
        for (std::size_t i = at; i > low;) {
            const char32_t value = UnitValue(data[--i]);
            if (value >= 128 || !table.inLocal[value]) {
                break;
            }
            hash = AddMod(hash, MulMod(FoldAscii(value), power));
            power = MulMod(power, base_);
            if (table.isLocalLength[at - i]) {
                locals_.push_back({at - i, hash});
            }
        }
        if (locals_.empty()) {
            return Finding::kNone;
        }

        domains_.clear();
        const std::size_t limit = at + 1 + table.longestDomain;
        const std::size_t high = std::min(size, limit);
        hash = 0;
        power = 1;
        std::size_t j = at + 1;
        for (; j < high; ++j) {
            const char32_t value = UnitValue(data[j]);
            if (value >= 128 || !table.inDomain[value]) {
                break;
            }
            hash = AddMod(MulMod(hash, base_), FoldAscii(value));
            power = MulMod(power, base_);
            if (table.isDomainLength[j - at]) {
                domains_.push_back({j - at, hash, power, kUnknown});
            }
        }
        if (j == size && j < limit && !complete) {
            return Finding::kNeedMore;
        }
        if (domains_.empty()) {
            return Finding::kNone;
        }

        // Most "@"s of a text are in a listed address whole: try the longest pair first.
        if (Probe(data, at, locals_.back(), domains_.back(), found)) {
            return Finding::kFound;
        }
        for (auto local = locals_.rbegin(); local != locals_.rend(); ++local) {
            const std::basic_string_view<Unit> localText(data + at - local->length, local->length);
            if (table.locals.Find(localText, local->hash) == FoldedKeySet::kAbsent) {
                continue;
            }
            for (auto domain = domains_.rbegin(); domain != domains_.rend(); ++domain) {
                if (local == locals_.rbegin() && domain == domains_.rbegin()) {
                    continue;  // tried above
                }
                if (domain->listed == kUnknown) {
                    const std::basic_string_view<Unit> domainText(data + at + 1, domain->length);
                    domain->listed =
                        table.domains.Find(domainText, domain->hash) == FoldedKeySet::kAbsent
                            ? kNo
                            : kYes;
                }
                if (domain->listed == kYes && Probe(data, at, *local, *domain, found)) {
                    return Finding::kFound;
                }
            }
        }
        return Finding::kNone;
    }

private:
    enum Listed : std::uint8_t { kUnknown, kYes, kNo };
    struct LocalEnd {
        std::size_t length;
        std::uint64_t hash;  // of the local part
    };
    struct DomainStart {
        std::size_t length;
        std::uint64_t hash;   // of the domain
        std::uint64_t power;  // base^length
        Listed listed;
    };

    bool Probe(const Unit* data, std::size_t at, const LocalEnd& local, const DomainStart& domain,
               Occurrence& found) const {
        // hash(local "@" domain) = hash(local) * base^(n+1) + "@" * base^n + hash(domain)
        const std::uint64_t hash = AddMod(
            AddMod(MulMod(local.hash, MulMod(domain.power, base_)), MulMod(U'@', domain.power)),
            domain.hash);
        const std::size_t begin = at - local.length;
        const std::size_t end = at + 1 + domain.length;
        const std::uint32_t address =
            table_->addresses.Find(std::basic_string_view<Unit>(data + begin, end - begin), hash);
        if (address == FoldedKeySet::kAbsent) {
            return false;
        }
        found = {begin, end, address};
        return true;
    }

    const AddressTable::Impl* table_;
    std::uint64_t base_;
    std::vector<LocalEnd> locals_;
    std::vector<DomainStart> domains_;
};

}  // namespace veilmark::detail
