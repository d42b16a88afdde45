// The masking pass with addresses that the table keeps by their place in the text, too long to
// keep as text. Their occurrences are decided from the text read again, so the units held back
// stay few: a run of units that may still end in such an occurrence is followed to its end in the
// text ahead of the units fed, its "@" decided there, and the units masked as they arrive.
#include <algorithm>
#include <stdexcept>

#include "engine/detail/address_table.h"
#include "engine/detail/find_unit.h"
#include "engine/detail/long_finder.h"
#include "engine/detail/long_masking.h"
#include "engine/detail/occurrence_finder.h"
#include "engine/detail/write_mask.h"
#include "engine/streaming_masker.h"

namespace veilmark {

using detail::Finding;
using detail::TextOccurrence;

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::AdvanceLong(bool complete) {
    if (!long_) {
        long_ = std::make_unique<detail::LongMasking<Unit>>();
    }
    const AddressTable::Impl& impl = table_->impl();
    // Beyond this many units held back, what they wait for is decided from the text read again;
    // the ordinary pass's own addresses may hold back as many as they span.
    const std::size_t heldAtMost =
        std::max(long_->heldUnits,
                 impl.addresses.size() == 0 ? 0 : impl.longestLocal + impl.longestDomain + 2);
    for (;;) {
        WritePendingMask();
        DecideLong(complete);
        const std::size_t settled = SettledLong(complete);
        if (complete || buffer_.size() - settled <= heldAtMost) {
            emitted_ = settled;
            return {buffer_.data(), settled};
        }
        ResolveAhead();
    }
}

template <CodeUnit Unit>
void StreamingMasker<Unit>::DecideLong(bool complete) {
    const Unit* data = buffer_.data();
    const std::size_t size = buffer_.size();
    std::size_t from = cursor_;
    if (long_->clearUntil > bufferStart_) {
        from = std::max(from, static_cast<std::size_t>(
                                  std::min<std::uint64_t>(size, long_->clearUntil - bufferStart_)));
    }
    for (std::size_t at = detail::FindUnit(data, from, size, Unit{'@'}); at < size;
         at = detail::FindUnit(data, at + 1, size, Unit{'@'})) {
        TextOccurrence found;
        const Finding finding = DecideOne(at, complete, found);
        if (finding == Finding::kNeedMore) {
            cursor_ = at;
            return;
        }
        if (finding == Finding::kFound) {
            ApplyLong(found);
        }
    }
    cursor_ = size;
}

// An "@" whose runs around it are too short for an address kept by its place is decided here
// as the ordinary pass decides it; any other from the text read again.
template <CodeUnit Unit>
Finding StreamingMasker<Unit>::DecideOne(std::size_t at, bool complete, TextOccurrence& found) {
    const AddressTable::Impl& impl = table_->impl();
    const Unit* data = buffer_.data();
    const std::size_t size = buffer_.size();
    if (at <= floor_) {
        return Finding::kNone;
    }
    std::size_t begin = at;
    while (begin > floor_ && detail::InLongLocal(data[begin - 1])) {
        --begin;
    }
    std::size_t end = at + 1;
    while (end < size && detail::InLongDomain(data[end])) {
        ++end;
    }
    if (end - begin >= impl.longAddresses.Shortest()) {
        detail::LongMasking<Unit>& placed = *long_;
        if (!placed.source) {
            throw std::logic_error("addresses kept by their place need the text read again");
        }
        if (!placed.finder) {
            placed.finder.emplace(impl, shortMask_, placed.source);
        }
        const std::uint64_t shift = placed.textStart;
        if (!placed.finder->At(shift + bufferStart_ + at, shift + bufferStart_ + floor_, found)) {
            return Finding::kNone;
        }
        found.begin -= shift;
        found.end -= shift;
        return Finding::kFound;
    }
    if (end == size && !complete) {
        return Finding::kNeedMore;
    }
    if (impl.addresses.size() == 0) {
        return Finding::kNone;
    }
    detail::OccurrenceFinder<Unit> finder(impl, shortMask_);
    typename detail::OccurrenceFinder<Unit>::Candidate candidate;
    finder.Prepare(data, size, at, floor_, complete, candidate);
    detail::Occurrence occurrence;
    const Finding finding = finder.At(data, size, candidate, floor_, complete, occurrence);
    if (finding == Finding::kFound) {
        found = {bufferStart_ + occurrence.begin, bufferStart_ + occurrence.end, occurrence.address,
                 nullptr};
    }
    return finding;
}

// The units no later "@" can change: before those the ordinary pass holds back for its own
// addresses, and before the run of local-part units that ends at the first undecided "@" or at
// the end, which may be the start of an address kept by its place.
template <CodeUnit Unit>
std::size_t StreamingMasker<Unit>::SettledLong(bool complete) const {
    const std::size_t size = buffer_.size();
    const detail::LongMasking<Unit>& placed = *long_;
    if (complete || placed.clearUntil >= bufferStart_ + size) {
        return size;
    }
    const AddressTable::Impl& impl = table_->impl();
    const std::size_t clear = placed.clearUntil > bufferStart_
                                  ? static_cast<std::size_t>(placed.clearUntil - bufferStart_)
                                  : 0;
    const std::size_t floor = std::min(floor_, size);
    std::size_t run = cursor_;
    while (run > std::max(floor, clear) && detail::InLongLocal(buffer_[run - 1])) {
        --run;
    }
    std::size_t settled = cursor_ > impl.longestLocal ? cursor_ - impl.longestLocal : 0;
    settled = std::min(settled, run);
    return std::max({settled, floor, clear});
}

// Too much is held back: decides, from the text read again, the undecided "@" that holds it, or
// else where the run of local-part units at the end leads.
template <CodeUnit Unit>
void StreamingMasker<Unit>::ResolveAhead() {
    detail::LongMasking<Unit>& placed = *long_;
    if (!placed.source) {
        throw std::logic_error("addresses kept by their place need the text read again");
    }
    if (!placed.finder) {
        placed.finder.emplace(table_->impl(), shortMask_, placed.source);
    }
    const std::uint64_t shift = placed.textStart;
    const std::size_t size = buffer_.size();
    std::uint64_t at = bufferStart_ + cursor_;
    if (cursor_ == size) {
        // Where the run goes on in the text beyond the units fed, and what ends it.
        std::basic_string<Unit> piece(detail::kPieceUnits, Unit{});
        bool atSign = false;
        for (;;) {
            const std::size_t count = placed.source(shift + at, piece.data(), piece.size());
            std::size_t i = 0;
            while (i < count && detail::InLongLocal(piece[i])) {
                ++i;
            }
            at += i;
            if (i < count) {
                atSign = detail::Is(piece[i], U'@');
                break;
            }
            if (count < piece.size()) {
                break;
            }
        }
        if (!atSign) {
            placed.clearUntil = at;
            return;
        }
    }
    TextOccurrence found;
    if (placed.finder->At(shift + at, shift + bufferStart_ + std::min(floor_, size), found)) {
        found.begin -= shift;
        found.end -= shift;
        ApplyLong(found);
    }
    placed.clearUntil = std::max(placed.clearUntil, at + 1);
}

template <CodeUnit Unit>
void StreamingMasker<Unit>::ApplyLong(const TextOccurrence& found) {
    ++occurrences_;
    floor_ = static_cast<std::size_t>(found.end - bufferStart_);
    if (found.begin < bufferStart_) {
        throw std::logic_error("an occurrence begins in units already handed out");
    }
    const std::uint64_t end = bufferStart_ + buffer_.size();
    if (found.entry != nullptr && found.end <= end) {
        detail::WriteMask(buffer_.data() + (found.begin - bufferStart_),
                          detail::AddressStore::Spelling(found.entry), shortMask_);
        return;
    }
    detail::LongMasking<Unit>& placed = *long_;
    placed.masking = found;
    placed.maskDone = found.begin;
    placed.maskActive = true;
    WritePendingMask();
}

// The units of the occurrence being masked that have arrived since.
template <CodeUnit Unit>
void StreamingMasker<Unit>::WritePendingMask() {
    detail::LongMasking<Unit>& placed = *long_;
    if (!placed.maskActive) {
        return;
    }
    const std::uint64_t from = std::max(placed.maskDone, bufferStart_);
    const std::uint64_t to =
        std::min<std::uint64_t>(placed.masking.end, bufferStart_ + buffer_.size());
    if (from < to) {
        detail::WriteMaskPiece(buffer_.data() + (from - bufferStart_), placed.masking,
                               from - placed.masking.begin, static_cast<std::size_t>(to - from),
                               shortMask_, &placed.source);
        placed.maskDone = to;
    }
    placed.maskActive = placed.maskDone < placed.masking.end;
}

// The class itself is instantiated beside its other members.
#define VEILMARK_LONG_MEMBERS(Unit)                                                        \
    template std::basic_string_view<Unit> StreamingMasker<Unit>::AdvanceLong(bool);        \
    template void StreamingMasker<Unit>::DecideLong(bool);                                 \
    template Finding StreamingMasker<Unit>::DecideOne(std::size_t, bool, TextOccurrence&); \
    template std::size_t StreamingMasker<Unit>::SettledLong(bool) const;                   \
    template void StreamingMasker<Unit>::ResolveAhead();                                   \
    template void StreamingMasker<Unit>::ApplyLong(const TextOccurrence&);                 \
    template void StreamingMasker<Unit>::WritePendingMask();
VEILMARK_LONG_MEMBERS(char)
VEILMARK_LONG_MEMBERS(char16_t)
VEILMARK_LONG_MEMBERS(char32_t)
#undef VEILMARK_LONG_MEMBERS

}  // namespace veilmark
