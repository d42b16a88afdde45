#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/find_unit.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/unit_classes.h"
#include "engine/detail/write_mask.h"

namespace veilmark::detail {

struct Occurrence {
    std::size_t begin = 0;
    std::size_t end = 0;
    const char* address = nullptr;  // the listed address's entry
};

enum class Finding { kNone, kFound, kNeedMore };

// Finds, for one "@" of a text, the occurrence of a listed address that holds it. Every
// occurrence holds exactly one "@", so a left-to-right pass over the "@"s meets occurrences in
// order of their start. For each "@" the finder walks left over at most the longest local part
// and right over at most the longest domain, and stops at any unit that no listed address has
// there, an "@" among them; so the walks over a whole text cover it about twice, whatever the
// list holds.
template <CodeUnit Unit>
class OccurrenceFinder {
public:
    OccurrenceFinder(const AddressTable::Impl& table, bool shortMask)
        : table_(&table), base_(Keys().base), shortMask_(shortMask) {}

    // Masks an occurrence that At found.
    void Mask(Unit* data, const Occurrence& occurrence) const {
        WriteMask(data + occurrence.begin, AddressStore::Spelling(occurrence.address), shortMask_);
    }

    // What At learns of one "@" before it looks anything up: taken ahead for a batch of "@"s, so
    // that each is walked and hashed once while the batch's look-ups wait for memory together.
    struct Candidate {
        std::size_t at = 0;
        std::size_t floor = 0;  // the floor it was taken with
        Finding early = Finding::kNone;
        std::size_t begin = 0;  // of the local part's run
        std::size_t end = 0;    // of the domain's run
        std::size_t localLength = 0;
        std::size_t domainLength = 0;
        std::uint64_t hash = 0;  // of the whole address it most likely stands in
    };

    // Takes the "@" at data[at] ahead and asks for the slot that At will look at first.
    void Prepare(const Unit* data, std::size_t size, std::size_t at, std::size_t floor,
                 bool complete, Candidate& candidate) const {
        candidate.at = at;
        candidate.floor = floor;
        Take(data, size, complete, candidate);
        if (candidate.early == Finding::kFound) {
            table_->addresses.PrefetchSlot(candidate.hash);
        }
    }

    // Once its slot is in, asks for the entry that the slot most likely leads to.
    void PrefetchEntry(const Candidate& candidate) const {
        if (candidate.early == Finding::kFound) {
            table_->addresses.PrefetchEntry(candidate.hash,
                                            candidate.localLength + 1 + candidate.domainLength);
        }
    }

    // Of the occurrences that hold the candidate's "@" and start at or after floor, the one that
    // starts first, and of those the longest. floor may have risen since Prepare, never fallen.
    // complete: no unit follows data[size - 1]; otherwise kNeedMore when units still to come
    // could change the answer.
    Finding At(const Unit* data, std::size_t size, Candidate& candidate, std::size_t floor,
               bool complete, Occurrence& found) {
        // A higher floor changes nothing of what was taken while it stays at or before the run
        // the local part was looked for in: that run, and all that follows from it, is the same.
        const bool kept = floor == candidate.floor ||
                          (candidate.early == Finding::kFound && floor <= candidate.begin);
        if (!kept) {
            candidate.floor = floor;
            Take(data, size, complete, candidate);
        }
        if (candidate.early != Finding::kFound) {
            return candidate.early;
        }
        const std::size_t at = candidate.at;
        if (ProbeWhole(data, at, candidate.localLength, candidate.domainLength, candidate.hash,
                       found)) {
            return Finding::kFound;
        }
        const std::size_t shorterDomain =
            table_->domainLengths.LongestAtMost(candidate.domainLength - 1);
        if (shorterDomain != 0 &&
            ProbeWhole(data, at, candidate.localLength, shorterDomain,
                       WholeHash(data, at, candidate.localLength, shorterDomain), found)) {
            return Finding::kFound;
        }
        return Search(data, at, candidate.begin, candidate.end, found) ? Finding::kFound
                                                                       : Finding::kNone;
    }

    // Calls visit(at) for the "@"s in [from, to), in order, leaving out those that the quick
    // rejections of At would reject in any case; stops where visit returns false and returns
    // that "@"'s index, or to. Where the listed addresses have the pattern's usual form, sixteen
    // units are sifted at a time, so that texts made of "@"s pass quickly.
    template <class Visit>
    std::size_t ForEachAt(const Unit* data, std::size_t size, std::size_t from, std::size_t to,
                          Visit&& visit) const {
        std::size_t at = from;
#if defined(__SSE2__)
        if constexpr (sizeof(Unit) <= 2) {
            if (table_->patternClasses) {
                const std::size_t need = std::min<std::size_t>(table_->shortestDomain, kMaskUnits);
                for (; at < to && at + 2 * kMaskUnits <= size; at += kMaskUnits) {
                    auto ats = static_cast<std::uint32_t>(_mm_movemask_epi8(
                        _mm_cmpeq_epi8(LoadAsBytes(data + at), _mm_set1_epi8('@'))));
                    if (ats == 0) {
                        continue;
                    }
                    const UnitMasks block = ClassifyUnits(data + at);
                    const std::uint64_t domain =
                        block.domain |
                        (std::uint64_t{ClassifyUnits(data + at + kMaskUnits).domain} << kMaskUnits);
                    std::uint64_t followed = ~std::uint64_t{0};
                    for (std::size_t k = 1; k <= need; ++k) {
                        followed &= domain >> k;
                    }
                    const std::uint32_t preceded =
                        (block.local << 1) |
                        (at > 0 && HasClass(data[at - 1], kLocalChar) ? 1u : 0u);
                    ats &= preceded & static_cast<std::uint32_t>(followed);
                    if (to - at < kMaskUnits) {
                        ats &= (std::uint32_t{1} << (to - at)) - 1;
                    }
                    for (; ats != 0; ats &= ats - 1) {
                        const std::size_t found =
                            at + static_cast<std::size_t>(std::countr_zero(ats));
                        if (!visit(found)) {
                            return found;
                        }
                    }
                }
            }
        }
#endif
        for (at = FindUnit(data, at, to, Unit{'@'}); at < to;
             at = FindUnit(data, at + 1, to, Unit{'@'})) {
            if (!visit(at)) {
                return at;
            }
        }
        return to;
    }

private:
    enum Listed : std::uint8_t { kUnknown, kYes, kNo };

    // The runs around the candidate's "@" that listed addresses may span, and the longest listed
    // local part and domain that fit them: the whole address most "@"s stand in, and its hash.
    void Take(const Unit* data, std::size_t size, bool complete, Candidate& candidate) const {
        candidate.early = FindWhole(data, size, candidate.at, candidate.floor, complete, candidate);
        if (candidate.early == Finding::kFound) {
            candidate.hash =
                WholeHash(data, candidate.at, candidate.localLength, candidate.domainLength);
        }
    }

    static std::uint64_t WholeHash(const Unit* data, std::size_t at, std::size_t localLength,
                                   std::size_t domainLength) {
        return FoldedHash(
            std::basic_string_view<Unit>(data + at - localLength, localLength + 1 + domainLength));
    }

    // kFound with the candidate's runs and lengths filled in, or At's answer when it needs no
    // look-up at all.
    Finding FindWhole(const Unit* data, std::size_t size, std::size_t at, std::size_t floor,
                      bool complete, Candidate& whole) const {
        const AddressTable::Impl& table = *table_;
        // Quick rejections, for texts made of little else than "@"s: a local part must end just
        // before the "@", and the shortest domain's worth of domain units must follow it.
        if (at <= floor || !In(table.inLocal, data[at - 1])) {
            return Finding::kNone;
        }
        for (std::size_t k = 1; k <= table.shortestDomain; ++k) {
            if (at + k >= size) {
                return complete ? Finding::kNone : Finding::kNeedMore;
            }
            if (!In(table.inDomain, data[at + k])) {
                return Finding::kNone;
            }
        }
        const std::size_t low =
            std::max(floor, at > table.longestLocal ? at - table.longestLocal : 0);
        const std::size_t limit = at + 1 + table.longestDomain;
        const std::size_t high = std::min(size, limit);
        // The runs of units that a listed local part, resp. domain, may hold. Where the list holds
        // addresses of the pattern's usual form, the pattern's classes serve: their runs are as
        // long or longer and are found sixteen units at a time.
        std::size_t begin;
        std::size_t end;
        if (table.patternClasses) {
            begin = LocalRunStart(data, at, low);
        } else {
            begin = at;
            while (begin > low && In(table.inLocal, data[begin - 1])) {
                --begin;
            }
        }
        const std::size_t longestLocal = table.localLengths.LongestAtMost(at - begin);
        if (longestLocal == 0) {
            return Finding::kNone;
        }
        if (table.patternClasses) {
            end = DomainRunEnd(data, at + 1, high, size);
        } else {
            end = at + 1;
            while (end < high && In(table.inDomain, data[end])) {
                ++end;
            }
        }
        if (end == size && end < limit && !complete) {
            return Finding::kNeedMore;
        }
        // Most "@"s are those of a listed address standing whole, perhaps before full stops,
        // which no listed domain ends with.
        std::size_t domainRun = end - at - 1;
        while (domainRun > 0 && Is(data[at + domainRun], U'.')) {
            --domainRun;
        }
        const std::size_t longestDomain = table.domainLengths.LongestAtMost(domainRun);
        if (longestDomain == 0) {
            return Finding::kNone;
        }
        whole.begin = begin;
        whole.end = end;
        whole.localLength = longestLocal;
        whole.domainLength = longestDomain;
        return Finding::kFound;
    }
    struct LocalEnd {
        std::size_t length;
        std::uint64_t hash;
    };
    struct DomainStart {
        std::size_t length;
        std::uint64_t hash;
        Listed listed;
    };

    static bool In(const std::array<bool, 128>& units, Unit unit) {
        const char32_t value = UnitValue(unit);
        return value < 128 && units[value];
    }

    bool ProbeWhole(const Unit* data, std::size_t at, std::size_t localLength,
                    std::size_t domainLength, std::uint64_t hash, Occurrence& found) const {
        const std::basic_string_view<Unit> candidate(data + at - localLength,
                                                     localLength + 1 + domainLength);
        const char* entry = table_->addresses.Find(candidate, hash);
        if (entry == nullptr) {
            return false;
        }
        found = {at - localLength, at + 1 + domainLength, entry};
        return true;
    }

    // Every pairing of a listed local part ending at the "@" with a listed domain starting after
    // it, the earliest start first and then the longest; rolling hashes give each part's hash
    // for every length in one walk.
    bool Search(const Unit* data, std::size_t at, std::size_t begin, std::size_t end,
                Occurrence& found) {
        const AddressTable::Impl& table = *table_;
        const AddressTable::Impl::Parts& parts = table.parts();
        locals_.clear();
        std::uint64_t hash = 0;
        std::uint64_t power = 1;
        for (std::size_t length = 1; length <= at - begin; ++length) {
            const Unit unit = data[at - length];
            if (!In(table.inLocal, unit)) {
                break;
            }
            hash = AddMod(hash, MulMod(FoldedValue(unit), power));
            power = MulMod(power, base_);
            if (table.localLengths.Has(length)) {
                locals_.push_back({length, hash});
            }
        }
        domains_.clear();
        hash = 0;
        for (std::size_t length = 1; at + length < end; ++length) {
            const Unit unit = data[at + length];
            if (!In(table.inDomain, unit)) {
                break;
            }
            hash = AddMod(MulMod(hash, base_), FoldedValue(unit));
            if (table.domainLengths.Has(length)) {
                domains_.push_back({length, hash, kUnknown});
            }
        }
        for (auto local = locals_.rbegin(); local != locals_.rend(); ++local) {
            if (!parts.locals.Contains(
                    table.addresses,
                    std::basic_string_view<Unit>(data + at - local->length, local->length),
                    local->hash)) {
                continue;
            }
            for (auto domain = domains_.rbegin(); domain != domains_.rend(); ++domain) {
                if (domain->listed == kUnknown) {
                    domain->listed = parts.domains.Contains(table.addresses,
                                                            std::basic_string_view<Unit>(
                                                                data + at + 1, domain->length),
                                                            domain->hash)
                                         ? kYes
                                         : kNo;
                }
                if (domain->listed == kYes && parts.pairs.MayHold(local->hash, domain->hash) &&
                    ProbeWhole(data, at, local->length, domain->length,
                               WholeHash(data, at, local->length, domain->length), found)) {
                    return true;
                }
            }
        }
        return false;
    }

    const AddressTable::Impl* table_;
    std::uint64_t base_;
    bool shortMask_;
    std::vector<LocalEnd> locals_;
    std::vector<DomainStart> domains_;
};

}  // namespace veilmark::detail
