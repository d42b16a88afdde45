#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/address_table_impl.h"
#include "engine/find_unit.h"
#include "engine/occurrence_finder.h"
#include "engine/text_masker.h"
#include "engine/write_mask.h"

namespace veilmark {

template <CodeUnit Unit>
StreamingMasker<Unit>::StreamingMasker(const AddressTable& table) : table_(&table) {}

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
    detail::OccurrenceFinder<Unit> finder(impl);
    // The "@"s are taken in batches: the look-ups of a batch are fetched from memory before any
    // of them is decided, so that texts with many distinct addresses do not wait on each in turn.
    // The fetches are hints only; every "@" is still decided in order, against the floor.
    constexpr std::size_t kBatch = 32;
    constexpr std::size_t kAhead = kBatch / 2;
    std::array<std::size_t, kBatch> ats;
    std::array<std::uint64_t, kBatch> hashes;
    std::size_t stop = size;
    for (std::size_t from = cursor_; from < size && stop == size;) {
        std::size_t count = 0;
        const std::size_t last = finder.ForEachAt(data, size, from, size, [&](std::size_t at) {
            ats[count++] = at;
            return count < kBatch;
        });
        from = last < size ? last + 1 : size;
        for (std::size_t i = 0; i < count; ++i) {
            hashes[i] = finder.ProbeHash(data, size, ats[i]);
            if (hashes[i] != 0) {
                impl.addresses.PrefetchSlot(hashes[i]);
            }
            if (i >= kAhead && hashes[i - kAhead] != 0) {
                impl.addresses.PrefetchEntry(hashes[i - kAhead]);
            }
        }
        for (std::size_t i = count > kAhead ? count - kAhead : 0; i < count; ++i) {
            if (hashes[i] != 0) {
                impl.addresses.PrefetchEntry(hashes[i]);
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = ats[i];
            detail::Occurrence occurrence;
            const detail::Finding finding = finder.At(data, size, at, floor_, complete, occurrence);
            if (finding == detail::Finding::kNeedMore) {
                stop = at;
                break;
            }
            if (finding == detail::Finding::kFound) {
                finder.Mask(data, occurrence);
                ++occurrences_;
                floor_ = occurrence.end;
            }
        }
    }
    cursor_ = stop;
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
