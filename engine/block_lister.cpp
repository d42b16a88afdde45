/*
 * Lists each distinct address token of one block, ASCII letter case ignored, and hands them to an
 * AddressTable. List scans the block's tokens and keeps the first spelling of each in found_, in
 * order of first appearance. Duplicates are spotted through an open-addressing table, slots_,
 * whose slots point back into found_. LeaveOutListed then filters found_ in place against the
 * table's store, and AddTo adds what is left. List must run first, and the viewed block must
 * outlive AddTo.
 */
#include "engine/block_lister.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/token_scan.h"
#include "engine/engine_origins.h"

namespace veilmark {
namespace {

// Enough for the distinct addresses of most blocks, so that a block seldom rehashes.
constexpr std::size_t kInitialSlots = std::size_t{1} << 12;

// slots is a power of two, and its top log2(slots) hash bits pick the slot: with 4096 slots the
// shift is 52, giving 0 to 4095.
std::size_t SlotOf(std::uint64_t hash, std::size_t slots) {
    return static_cast<std::size_t>(hash >> (64 - std::countr_zero(slots)));
}

// The length units at a and at b are the same, ASCII letter case ignored: eight bytes at a time,
// wide units one by one (a wide unit must not pass for its low byte).
template <CodeUnit Unit>
bool SameFolded(const Unit* a, const Unit* b, std::size_t length) {
    // Bytes are folded and compared eight at a time, then the last 0 to 7 are compared in one
    // load; a length of 13 makes one word of 8, then 5.
    if constexpr (sizeof(Unit) == 1) {
        std::size_t k = 0;
        for (; k + 8 <= length; k += 8) {
            if (detail::LoadFolded(a + k, 8) != detail::LoadFolded(b + k, 8)) {
                return false;
            }
        }
        return detail::LoadFolded(a + k, length - k) == detail::LoadFolded(b + k, length - k);
    } else {
        for (std::size_t k = 0; k < length; ++k) {
            if (detail::FoldedValue(a[k]) != detail::FoldedValue(b[k])) {
                return false;
            }
        }
        return true;
    }
}

}  // namespace

template <CodeUnit Unit>
void BlockLister<Unit>::List(std::basic_string_view<Unit> block) {
    block_ = block;
    found_.clear();
    // The slots are reused across blocks, only cleared once they reach kInitialSlots, since they
    // index the previous block's found_.
    if (slots_.size() < kInitialSlots) {
        slots_.assign(kInitialSlots, 0);
    } else {
        std::fill(slots_.begin(), slots_.end(), 0);
    }
    detail::ScanAddressTokens(block, [&](std::size_t begin, std::size_t end) {
        const std::size_t length = end - begin;
        const std::uint64_t hash = detail::FoldedHash(block.substr(begin, length));
        // A later spelling of an address already found is dropped, so the first spelling stands.
        if (Seen(begin, length, hash)) {
            return;
        }
        // Growing before the push keeps the load at most half, so every probe meets an empty slot
        // and ends; with 4096 slots, the 2049th address doubles them.
        if ((found_.size() + 1) * 2 > slots_.size()) {
            Grow();
        }
        found_.push_back({begin, length, hash});
        for (std::size_t i = SlotOf(hash, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == 0) {
                // The slot holds the index plus one, because 0 marks an empty slot.
                slots_[i] = static_cast<std::uint32_t>(found_.size());
                break;
            }
        }
    });
}

template <CodeUnit Unit>
bool BlockLister<Unit>::Seen(std::size_t begin, std::size_t length, std::uint64_t hash) const {
    for (std::size_t i = SlotOf(hash, slots_.size());; i = (i + 1) & (slots_.size() - 1)) {
        if (slots_[i] == 0) {
            return false;
        }
        const Found& found = found_[slots_[i] - 1];
        // The hash and the length screen out most entries before the folded comparison.
        if (found.hash != hash || found.length != length) {
            continue;
        }
        if (SameFolded(block_.data() + found.begin, block_.data() + begin, length)) {
            return true;
        }
    }
}

template <CodeUnit Unit>
void BlockLister<Unit>::Grow() {
    // Reinserts every found address by its stored hash; found_ keeps its order, so the indices
    // stay valid.
    slots_.assign(slots_.size() * 2, 0);
    for (std::size_t index = 0; index < found_.size(); ++index) {
        for (std::size_t i = SlotOf(found_[index].hash, slots_.size());;
             i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i] == 0) {
                slots_[i] = static_cast<std::uint32_t>(index + 1);
                break;
            }
        }
    }
}

template <CodeUnit Unit>
void BlockLister<Unit>::LeaveOutListed(const AddressTable& table) {
    const detail::AddressStore& listed = table.impl().addresses;
    // Each look-up waits twice, for its slot and then for the entry the slot leads to: the slots
    // are asked for well ahead, the entries half as far, so that both waits overlap with others.
    constexpr std::size_t kSlotsAhead = 16;
    constexpr std::size_t kEntriesAhead = 8;
    // Fills the prefetch pipeline for the first look-ups before the loop keeps it ahead.
    for (std::size_t i = 0; i < std::min(kSlotsAhead, found_.size()); ++i) {
        listed.PrefetchSlot(found_[i].hash);
    }
    for (std::size_t i = 0; i < std::min(kEntriesAhead, found_.size()); ++i) {
        listed.PrefetchEntry(found_[i].hash, found_[i].length);
    }
    // The compaction is in place and keeps order, since kept never passes i.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found_.size(); ++i) {
        if (i + kSlotsAhead < found_.size()) {
            listed.PrefetchSlot(found_[i + kSlotsAhead].hash);
        }
        if (i + kEntriesAhead < found_.size()) {
            listed.PrefetchEntry(found_[i + kEntriesAhead].hash, found_[i + kEntriesAhead].length);
        }
        const Found& found = found_[i];
        if (listed.Find(block_.substr(found.begin, found.length), found.hash) == nullptr) {
            found_[kept++] = found;
        }
    }
    found_.resize(kept);
}

template <CodeUnit Unit>
bool BlockLister<Unit>::AddTo(AddressTable& table, Reporter& reporter) const {
    AddressTable::Impl& impl = table.impl();
    StepProcedure procedure(origin::kScanner, reporter);
    for (const Found& found : found_) {
        // Each Add runs as one step of the scanner's procedure; a false step stops the loop and
        // leaves the remaining addresses untried.
        if (!procedure.Step(
                126, [&] { impl.Add(block_.substr(found.begin, found.length), found.hash); })) {
            return false;
        }
    }
    return true;
}

template class BlockLister<char>;
template class BlockLister<char16_t>;
template class BlockLister<char32_t>;

}  // namespace veilmark
