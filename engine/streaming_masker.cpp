#include "engine/streaming_masker.h"

#include <algorithm>
#include <array>

#include "engine/detail/address_table.h"
#include "engine/detail/occurrence_finder.h"

namespace veilmark {

template <CodeUnit Unit>
StreamingMasker<Unit>::StreamingMasker(const AddressTable& table, MaskMode mode)
    : table_(&table), shortMask_(mode == MaskMode::ShortMask) {}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    DropEmitted();
    buffer_.append(chunk);
    return Advance(false);
}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Finish() {
    DropEmitted();
    return Advance(true);
}

// Where the occurrences may begin, floor_, is the text's start: the walks never go back past it.
template <CodeUnit Unit>
void StreamingMasker<Unit>::MaskInPlace(std::basic_string<Unit>& text, std::size_t from) {
    buffer_.clear();
    buffer_.swap(text);
    emitted_ = 0;
    floor_ = cursor_ = from;
    Advance(true);
    buffer_.swap(text);
    emitted_ = floor_ = cursor_ = 0;
}

template <CodeUnit Unit>
void StreamingMasker<Unit>::DropEmitted() {
    buffer_.erase(0, emitted_);
    floor_ = floor_ > emitted_ ? floor_ - emitted_ : 0;
    cursor_ -= emitted_;
    emitted_ = 0;
}

template <CodeUnit Unit>
std::basic_string_view<Unit> StreamingMasker<Unit>::Advance(bool complete) {
    Unit* data = buffer_.data();
    const std::size_t size = buffer_.size();
    if (table_->empty()) {
        cursor_ = floor_ = 0;
        emitted_ = size;
        return {data, size};
    }
    const AddressTable::Impl& impl = table_->impl();
    detail::OccurrenceFinder<Unit> finder(impl, shortMask_);
    // The "@"s are taken a batch at a time: the memory each will be looked up in is asked for
    // first, so that the batch's waits overlap, and then each is decided in order.
    constexpr std::size_t kBatch = 16;
    std::array<std::size_t, kBatch> batch;
    std::size_t stop = cursor_;
    for (bool decided = true; decided && stop < size;) {
        std::size_t count = 0;
        const std::size_t last = finder.ForEachAt(data, size, stop, size, [&](std::size_t at) {
            batch[count++] = at;
            return count < kBatch;
        });
        stop = last < size ? last + 1 : size;
        for (std::size_t i = 0; i < count; ++i) {
            finder.PrefetchAt(data, size, batch[i], floor_, complete);
        }
        for (std::size_t i = 0; i < count; ++i) {
            detail::Occurrence occurrence;
            const detail::Finding finding =
                finder.At(data, size, batch[i], floor_, complete, occurrence);
            if (finding == detail::Finding::kNeedMore) {
                stop = batch[i];
                decided = false;
                break;
            }
            if (finding == detail::Finding::kFound) {
                finder.Mask(data, occurrence);
                ++occurrences_;
                floor_ = occurrence.end;
            }
        }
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
