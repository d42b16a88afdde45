#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/occurrence_finder.h"
#include "engine/detail/read_again.h"
#include "engine/unit_source.h"

namespace veilmark::detail {

// An occurrence with its places in the text source reads: of a kept address (entry) or of one
// kept by its place (longEntry).
struct TextOccurrence {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    const char* entry = nullptr;
    const LongAddress* longEntry = nullptr;
};

template <CodeUnit Unit>
bool InLongLocal(Unit unit) {
    return HasClass(unit, kLocalChar);
}

template <CodeUnit Unit>
bool InLongDomain(Unit unit) {
    return HasClass(unit, kLabelChar) || Is(unit, U'.');
}

// Decides one "@" of a text from the text read again, with every listed address, those kept by
// their place too: what OccurrenceFinder::At gives with the whole text at hand. Reads a few
// pieces around the "@", and the runs of units before and after it that a long address may
// span; so it costs memory by the longest kept address, never by a long one's length.
template <CodeUnit Unit>
class LongFinder {
public:
    LongFinder(const AddressTable::Impl& table, bool shortMask, const UnitSource<Unit>& source)
        : table_(&table), shortMask_(shortMask), source_(&source) {}

    // Of the occurrences holding the "@" at at that start at or after floor (places in what
    // source reads), the one that starts first and of those the longest; false when none.
    bool At(std::uint64_t at, std::uint64_t floor, TextOccurrence& found) {
        found = {};
        bool any = FindKept(at, floor, found);
        TextOccurrence placed;
        if (FindLong(at, floor, placed) &&
            (!any || placed.begin < found.begin ||
             (placed.begin == found.begin && placed.end > found.end))) {
            found = placed;
            any = true;
        }
        return any;
    }

private:
    struct Part {
        std::uint64_t length;
        std::uint64_t hash;
        std::uint64_t power;  // base^length, for a domain
    };

    // The kept addresses, from a window around the "@" as wide as they reach.
    bool FindKept(std::uint64_t at, std::uint64_t floor, TextOccurrence& found) {
        const AddressTable::Impl& table = *table_;
        if (table.addresses.size() == 0) {
            return false;
        }
        const std::uint64_t start =
            std::max<std::uint64_t>(floor, at > table.longestLocal ? at - table.longestLocal : 0);
        const std::size_t wanted = static_cast<std::size_t>(at - start) + table.longestDomain + 2;
        window_.resize(wanted);
        const std::size_t got = (*source_)(start, window_.data(), wanted);
        const auto inWindow = static_cast<std::size_t>(at - start);
        if (got <= inWindow) {
            throw TextChanged();
        }
        OccurrenceFinder<Unit> finder(table, shortMask_);
        typename OccurrenceFinder<Unit>::Candidate candidate;
        finder.Prepare(window_.data(), got, inWindow, 0, got < wanted, candidate);
        Occurrence occurrence;
        if (finder.At(window_.data(), got, candidate, 0, got < wanted, occurrence) !=
            Finding::kFound) {
            return false;
        }
        found = {start + occurrence.begin, start + occurrence.end, occurrence.address, nullptr};
        return true;
    }

    // The addresses kept by their place: the hashes of the runs' parts of listed lengths, then
    // each candidate confirmed against its first spelling.
    bool FindLong(std::uint64_t at, std::uint64_t floor, TextOccurrence& found) {
        const LongAddresses& listed = table_->longAddresses;
        if (listed.empty()) {
            return false;
        }
        // The run of local-part units before the "@": where it starts, by their classes alone.
        const std::uint64_t low = std::max<std::uint64_t>(
            floor, at > listed.LongestLocal() ? at - listed.LongestLocal() : 0);
        std::uint64_t runStart = at;
        while (runStart > low) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPieceUnits, runStart - low));
            piece_.resize(count);
            ReadExactly(*source_, runStart - count, piece_.data(), count);
            std::size_t i = count;
            while (i > 0 && InLongLocal(piece_[i - 1])) {
                --i;
            }
            runStart -= count - i;
            if (i > 0) {
                break;
            }
        }
        // Then forward over it: the hash so far where a listed local part would start, and at the
        // "@", give each local part's hash.
        locals_.clear();
        {
            const std::vector<std::uint64_t>& lengths = listed.LocalLengths();
            PieceHasher hasher;
            std::uint64_t place = runStart;
            auto length = std::upper_bound(lengths.begin(), lengths.end(), at - runStart);
            while (length != lengths.begin()) {
                --length;
                HashUpTo(hasher, place, at - *length);
                locals_.push_back({*length, hasher.Value(), 0});
            }
            HashUpTo(hasher, place, at);
            for (Part& local : locals_) {
                local.hash = HashBetween(local.hash, hasher.Value(), local.length);
            }
            std::reverse(locals_.begin(), locals_.end());
        }
        // The domain's run after the "@", hashed as it is read, each listed length noted.
        domains_.clear();
        {
            const std::vector<std::uint64_t>& lengths = listed.DomainLengths();
            const std::uint64_t limit = at + 1 + listed.LongestDomain();
            PieceHasher hasher;
            std::size_t next = 0;
            for (std::uint64_t place = at + 1; place < limit;) {
                const auto wanted =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kPieceUnits, limit - place));
                piece_.resize(wanted);
                const std::size_t count = (*source_)(place, piece_.data(), wanted);
                std::size_t run = 0;
                while (run < count && InLongDomain(piece_[run])) {
                    ++run;
                }
                std::size_t hashed = 0;
                for (; next < lengths.size() && at + 1 + lengths[next] <= place + run; ++next) {
                    const auto upTo = static_cast<std::size_t>(at + 1 + lengths[next] - place);
                    hasher.Add(piece_.data() + hashed, upTo - hashed);
                    hashed = upTo;
                    domains_.push_back({lengths[next], hasher.Value(), PowerOfBase(lengths[next])});
                }
                hasher.Add(piece_.data() + hashed, run - hashed);
                place += run;
                if (run < wanted) {
                    break;
                }
            }
        }
        if (locals_.empty() || domains_.empty()) {
            return false;
        }
        const std::uint64_t base = Keys().base;
        const auto partOf = [](const std::vector<Part>& parts, std::uint64_t length) {
            const auto it = std::lower_bound(
                parts.begin(), parts.end(), length,
                [](const Part& part, std::uint64_t wanted) { return part.length < wanted; });
            return it != parts.end() && it->length == length ? &*it : nullptr;
        };
        candidates_.clear();
        for (const LongAddress& entry : listed.Entries()) {
            const Part* local = partOf(locals_, entry.localLength);
            const Part* domain =
                local ? partOf(domains_, entry.length - entry.localLength - 1) : nullptr;
            if (domain == nullptr) {
                continue;
            }
            const std::uint64_t hash =
                AddMod(MulMod(local->hash, MulMod(domain->power, base)),
                       AddMod(MulMod(FoldedValue(U'@'), domain->power), domain->hash));
            if (hash == entry.digest) {
                candidates_.push_back(&entry);
            }
        }
        // The earliest start first, then the longest.
        std::sort(candidates_.begin(), candidates_.end(),
                  [](const LongAddress* a, const LongAddress* b) {
                      return a->localLength != b->localLength ? a->localLength > b->localLength
                                                              : a->length > b->length;
                  });
        for (const LongAddress* entry : candidates_) {
            const std::uint64_t begin = at - entry->localLength;
            if (SameFolded(*source_, entry->place, begin, entry->length)) {
                found = {begin, begin + entry->length, nullptr, entry};
                return true;
            }
        }
        return false;
    }

    // Adds the units [place, to) to hasher; place moves to to.
    void HashUpTo(PieceHasher& hasher, std::uint64_t& place, std::uint64_t to) {
        while (place < to) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPieceUnits, to - place));
            piece_.resize(count);
            ReadExactly(*source_, place, piece_.data(), count);
            hasher.Add(piece_.data(), count);
            place += count;
        }
    }

    const AddressTable::Impl* table_;
    bool shortMask_;
    const UnitSource<Unit>* source_;
    std::basic_string<Unit> window_;
    std::basic_string<Unit> piece_;
    std::vector<Part> locals_;  // by length, growing
    std::vector<Part> domains_;
    std::vector<const LongAddress*> candidates_;
};

// Writes units [from, from + count) of the mask of an occurrence over target: what WriteMask
// writes there, the spelling's units copied being read again for an address kept by its place.
template <CodeUnit Unit>
void WriteMaskPiece(Unit* target, const TextOccurrence& occurrence, std::uint64_t from,
                    std::size_t count, bool shortMask, const UnitSource<Unit>* source) {
    std::uint64_t local;
    std::uint64_t firstLabelEnd;
    std::string_view spelling;
    if (occurrence.entry != nullptr) {
        spelling = AddressStore::Spelling(occurrence.entry);
        local = spelling.find('@');
        const std::size_t dot = spelling.find('.', local);
        firstLabelEnd = dot == std::string_view::npos ? spelling.size() : dot;
    } else {
        local = occurrence.longEntry->localLength;
        firstLabelEnd = local + 1 + occurrence.longEntry->firstLabel;
    }
    Unit copied[kPieceUnits / 16];
    std::uint64_t copiedFrom = 0;
    std::size_t copiedCount = 0;
    const auto copy = [&](std::uint64_t index) -> Unit {
        if (occurrence.entry != nullptr) {
            return static_cast<Unit>(static_cast<unsigned char>(spelling[index]));
        }
        if (index < copiedFrom || index >= copiedFrom + copiedCount) {
            copiedFrom = index;
            copiedCount = static_cast<std::size_t>(
                std::min<std::uint64_t>(std::size(copied), occurrence.longEntry->length - index));
            ReadExactly(*source, occurrence.longEntry->place + index, copied, copiedCount);
        }
        return copied[index - copiedFrom];
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint64_t index = from + i;
        if (shortMask) {
            target[i] = index == 0 || index >= local ? copy(index) : Unit{'.'};
        } else if (index < local || (index > local && index < firstLabelEnd)) {
            target[i] = Unit{'x'};
        } else {
            target[i] = copy(index);
        }
    }
}

}  // namespace veilmark::detail
