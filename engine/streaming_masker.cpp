/*
 * Runs the masking pass over a buffer that grows by each chunk fed and loses what the last call
 * handed out. Feed and Finish first drop those units. Advance then decides each "@" from cursor_
 * on, masks the occurrences found and returns the prefix no later unit can change. floor_ and
 * cursor_ are positions in buffer_ and move with it. A table holding addresses kept by place is
 * handled by AdvanceLong instead.
 */
#include "engine/streaming_masker.h"

#include <algorithm>
#include <array>

#include "engine/detail/address_table.h"
#include "engine/detail/long_masking.h"
#include "engine/detail/occurrence_finder.h"

namespace veilmark {

template <CodeUnit Unit>
StreamingMasker<Unit>::StreamingMasker(const AddressTable& table, MaskMode mode)
    : table_(&table), shortMask_(mode == MaskMode::ShortMask) {}

template <CodeUnit Unit>
StreamingMasker<Unit>::~StreamingMasker() = default;

template <CodeUnit Unit>
void StreamingMasker<Unit>::ReadAgainFrom(UnitSource<Unit> source, std::uint64_t textStart,
                                          std::size_t heldUnits) {
    long_ = std::make_unique<detail::LongMasking<Unit>>();
    long_->source = std::move(source);
    long_->textStart = textStart;
    long_->heldUnits = heldUnits;
}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    // The units handed out by the last call are dropped only now, since the view returned then
    // stays valid until this call.
    DropEmitted();
    buffer_.append(chunk);
    return Advance(false);
}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Finish() {
    DropEmitted();
    const std::basic_string_view<Unit> rest = Advance(true);
    // Set after Advance, so that the next Feed's DropEmitted resets the text position and the
    // long-masking state for a new text.
    ended_ = true;
    return rest;
}

// Where the occurrences may begin, floor_, is the text's start: the walks never go back past it.
template <CodeUnit Unit>
void StreamingMasker<Unit>::MaskInPlace(std::basic_string<Unit>& text, std::size_t from) {
    buffer_.clear();
    // The caller's string becomes the buffer, so its units are masked where they lie. Starting
    // cursor_ and floor_ at from leaves the units before it untouched.
    buffer_.swap(text);
    emitted_ = 0;
    floor_ = cursor_ = from;
    bufferStart_ = 0;
    ended_ = true;
    if (long_) {
        long_->clearUntil = 0;
        long_->maskActive = false;
    }
    Advance(true);
    buffer_.swap(text);
    emitted_ = floor_ = cursor_ = 0;
}

template <CodeUnit Unit>
void StreamingMasker<Unit>::DropEmitted() {
    if (ended_) {
        ended_ = false;
        bufferStart_ = 0;
        if (long_) {
            long_->clearUntil = 0;
            long_->maskActive = false;
        }
    } else {
        bufferStart_ += emitted_;
    }
    buffer_.erase(0, emitted_);
    // floor_ may lie inside the dropped units, so it is clamped rather than allowed to wrap. For
    // example, an occurrence ending at 10 with 12 units emitted gives 0.
    floor_ = floor_ > emitted_ ? floor_ - emitted_ : 0;
    cursor_ -= emitted_;
    emitted_ = 0;
}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Advance(bool complete) {
    Unit* data = buffer_.data();
    const std::size_t size = buffer_.size();
    // With an empty table nothing can match, so the whole buffer is handed out at once.
    if (table_->empty()) {
        cursor_ = floor_ = 0;
        emitted_ = size;
        return {data, size};
    }
    const AddressTable::Impl& impl = table_->impl();
    // Any address kept by place sends the whole call down the read-again path.
    if (!impl.longAddresses.empty()) [[unlikely]] {
        return AdvanceLong(complete);
    }
    detail::OccurrenceFinder<Unit> finder(impl, shortMask_);
    // The "@"s are taken a batch at a time, and the batches in step: while one batch's entries
    // come in, the next batch is walked and its slots asked for, so that the waits of both
    // look-ups of every "@" overlap with work. Then each "@" of the batch is decided in order.
    constexpr std::size_t kBatch = 16;
    struct Batch {
        std::array<typename detail::OccurrenceFinder<Unit>::Candidate, kBatch> candidates;
        std::size_t count = 0;
        std::size_t next = 0;  // where the "@"s after the batch are looked for
    };
    const auto fill = [&](Batch& batch, std::size_t from) {
        batch.count = 0;
        const std::size_t last =
            from < size ? finder.ForEachAt(data, size, from, size,
                                           [&](std::size_t at) {
                                               finder.Prepare(data, size, at, floor_, complete,
                                                              batch.candidates[batch.count++]);
                                               return batch.count < kBatch;
                                           })
                        : size;
        // A position below size from ForEachAt makes the next batch begin one unit past it;
        // otherwise the buffer is exhausted.
        batch.next = last < size ? last + 1 : size;
    };
    std::array<Batch, 2> batches;
    Batch* current = &batches[0];
    Batch* ahead = &batches[1];
    fill(*current, cursor_);
    std::size_t stop = current->next;
    while (current->count > 0) {
        for (std::size_t i = 0; i < current->count; ++i) {
            finder.PrefetchEntry(current->candidates[i]);
        }
        fill(*ahead, current->next);
        bool decided = true;
        for (std::size_t i = 0; i < current->count; ++i) {
            detail::Occurrence occurrence;
            const detail::Finding finding =
                finder.At(data, size, current->candidates[i], floor_, complete, occurrence);
            // An "@" that needs units not yet fed stops all deciding. cursor_ resumes at it next
            // call, and later "@"s wait too, because an occurrence found there could still raise
            // floor_.
            if (finding == detail::Finding::kNeedMore) {
                stop = current->candidates[i].at;
                decided = false;
                break;
            }
            if (finding == detail::Finding::kFound) {
                finder.Mask(data, occurrence);
                ++occurrences_;
                floor_ = occurrence.end;
            }
        }
        if (!decided) {
            break;
        }
        std::swap(current, ahead);
        stop = current->next;
    }
    cursor_ = std::min(stop, size);
    // A later "@" can reach back over at most the longest local part, and never before floor_.
    const std::size_t settled =
        complete ? size
                 : std::max(floor_, cursor_ > impl.longestLocal ? cursor_ - impl.longestLocal : 0);
    emitted_ = std::min(settled, size);
    return {data, emitted_};
}

template class StreamingMasker<char>;
template class StreamingMasker<char16_t>;
template class StreamingMasker<char32_t>;

}  // namespace veilmark
