#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/code_units.h"
#include "engine/detail/block_arena.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/prefetch.h"
#include "engine/detail/table_array.h"
#include "engine/table_memory.h"

namespace veilmark::detail {

// Addresses, each kept once as first spelled and found again with ASCII letter case ignored.
// This is the only copy of an address the engine keeps: the first pass adds to it, the second
// looks up in it, and masks are made from the spelling when they are written. An entry is its
// length and its bytes, back to back with the others in blocks that never move; a slot of the
// index is eight bytes, the entry's 32-bit reference and 32 bits of its hash. For an address of
// 34 characters that is 38 bytes of entry and 16 to 32 bytes of slots. Keys hold units below 256
// (addresses are ASCII). The caller passes the key's FoldedHash, which it has at hand. Slots and
// blocks come from a TableMemory; where it pages them, each look-up is told to it.
class AddressStore {
public:
    explicit AddressStore(TableMemory& memory)
        : memory_(&memory), slots_(memory, kInitialSlots), arena_(memory) {}

    // The key's entry, or nullptr.
    template <CodeUnit Unit>
    const char* Find(std::basic_string_view<Unit> key, std::uint64_t hash) const {
        NoteAccesses(2);
        const std::uint64_t tag = TagOf(hash);
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[i];
            if (slot == kEmpty) {
                return nullptr;
            }
            if ((slot & kTagMask) == tag && Equal(EntryAt(slot), key)) {
                return EntryAt(slot);
            }
        }
    }

    // Asks for the slot where a look-up of hash begins, so that the look-ups of a batch of keys
    // wait for memory together rather than one after another.
    void PrefetchSlot(std::uint64_t hash) const { Prefetch(&slots_[SlotOf(hash)]); }

    // Once that slot is in, asks for the entry it most likely leads to, that of a key of
    // keyUnits units: the second wait of a look-up that finds its key, overlapped in turn. An
    // entry may straddle two cache lines; both are asked for. Paged slots are left alone, since
    // reading one may bring a page in that the memory is not told of.
    void PrefetchEntry(std::uint64_t hash, std::size_t keyUnits) const {
        if (slots_.paged()) {
            return;
        }
        const std::uint64_t slot = slots_[SlotOf(hash)];
        if (slot != kEmpty && (slot & kTagMask) == TagOf(hash)) {
            const char* entry = EntryAt(slot);
            Prefetch(entry);
            Prefetch(entry + sizeof(std::uint32_t) + keyUnits - 1);
        }
    }

    // The key's entry, and whether it was added now. Throws when memory is refused, the store
    // then as it was (if perhaps with more slots).
    template <CodeUnit Unit>
    std::pair<const char*, bool> Insert(std::basic_string_view<Unit> key, std::uint64_t hash) {
        NoteAccesses(2);
        const std::uint64_t tag = TagOf(hash);
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[i];
            if (slot == kEmpty) {
                break;
            }
            if ((slot & kTagMask) == tag && Equal(EntryAt(slot), key)) {
                return {EntryAt(slot), false};
            }
        }
        if (key.size() > 0xffffffffu) {
            throw std::length_error("address too long");
        }
        // Grown before the entry is added, so that a refusal leaves the store whole.
        if ((count_ + 1) * 2 > slots_.size()) {
            Rehash(slots_.size() * 2);
            for (i = SlotOf(hash); slots_[i] != kEmpty; i = (i + 1) & (slots_.size() - 1)) {
            }
        }
        const auto length = static_cast<std::uint32_t>(key.size());
        const auto [reference, entry] = arena_.Append(sizeof(length) + key.size());
        std::memcpy(entry, &length, sizeof(length));
        char* place = entry + sizeof(length);
        for (Unit unit : key) {
            *place++ = static_cast<char>(unit);
        }
        slots_[i] = (std::uint64_t{reference + 1} << kTagBits) | tag;
        ++count_;
        return {entry, true};
    }

    // An entry's text, as first spelled.
    static std::string_view Spelling(const char* entry) {
        std::uint32_t length;
        std::memcpy(&length, entry, sizeof(length));
        return {entry + sizeof(length), length};
    }

    // Calls visit(entry) for every entry, in order of insertion.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        ForEachReference([&](std::uint32_t, const char* entry) { visit(entry); });
    }

    // The same with each entry's reference, four bytes that At turns back into the entry.
    template <class Visit>
    void ForEachReference(Visit&& visit) const {
        arena_.ForEach([](const char* entry) { return EntrySize(entry); }, visit);
    }
    const char* At(std::uint32_t reference) const { return arena_.At(reference); }

    void Reserve(std::size_t count) {
        std::size_t slots = slots_.size();
        while (count * 2 > slots) {
            slots *= 2;
        }
        if (slots != slots_.size()) {
            Rehash(slots);
        }
    }

    std::size_t size() const { return count_; }

    TableMemory& Memory() const { return *memory_; }
    // Tells the memory of count accesses, each to at most one page, where they go to paged memory.
    void NoteAccesses(std::size_t count) const {
        if (slots_.paged() || arena_.paged()) [[unlikely]] {
            memory_->Accessed(count);
        }
    }

private:
    static constexpr std::size_t kInitialSlots = 16;
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr int kTagBits = 32;
    static constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;

    // The slot's place comes from the hash's top bits, its tag from the bottom ones.
    static std::uint64_t TagOf(std::uint64_t hash) { return hash & kTagMask; }
    std::size_t SlotOf(std::uint64_t hash) const {
        return static_cast<std::size_t>(hash >> (64 - std::countr_zero(slots_.size())));
    }
    const char* EntryAt(std::uint64_t slot) const {
        return arena_.At(static_cast<std::uint32_t>((slot >> kTagBits) - 1));
    }
    static std::size_t EntrySize(const char* entry) {
        return sizeof(std::uint32_t) + Spelling(entry).size();
    }

    template <CodeUnit Unit>
    static bool Equal(const char* entry, std::basic_string_view<Unit> key) {
        const std::string_view stored = Spelling(entry);
        if (stored.size() != key.size()) {
            return false;
        }
        if constexpr (sizeof(Unit) == 1) {
            std::size_t i = 0;
            for (; i + 8 <= key.size(); i += 8) {
                if (LoadFolded(key.data() + i, 8) != FoldWord(LoadBytes(stored.data() + i, 8))) {
                    return false;
                }
            }
            const std::size_t rest = key.size() - i;
            return LoadFolded(key.data() + i, rest) == FoldWord(LoadBytes(stored.data() + i, rest));
        } else {
            // Exact unit by unit: a wide unit must not pass for its low byte.
            for (std::size_t i = 0; i < key.size(); ++i) {
                if (FoldedValue(key[i]) != FoldAscii(static_cast<unsigned char>(stored[i]))) {
                    return false;
                }
            }
            return true;
        }
    }

    // Slots keep only part of each hash: the keys are hashed again, in arena order, a few entries
    // ahead of their placing so that the memory waits of the new slots overlap.
    void Rehash(std::size_t slotCount) {
        // The old slots go before the new ones are filled: the entries are read from the blocks.
        slots_ = TableArray<std::uint64_t>(*memory_, slotCount);
        constexpr std::size_t kAhead = 16;
        struct Ahead {
            std::uint32_t reference;
            std::uint64_t hash;
        };
        Ahead ahead[kAhead]{};
        std::size_t hashed = 0;
        const auto place = [&](const Ahead& entry) {
            std::size_t i = SlotOf(entry.hash);
            while (slots_[i] != kEmpty) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = (std::uint64_t{entry.reference + 1} << kTagBits) | TagOf(entry.hash);
            NoteAccesses(2);
        };
        ForEachReference([&](std::uint32_t reference, const char* entry) {
            const std::uint64_t hash = FoldedHash(Spelling(entry));
            Prefetch(&slots_[SlotOf(hash)]);
            if (hashed >= kAhead) {
                place(ahead[hashed % kAhead]);
            }
            ahead[hashed++ % kAhead] = {reference, hash};
        });
        for (std::size_t i = hashed > kAhead ? hashed - kAhead : 0; i < hashed; ++i) {
            place(ahead[i % kAhead]);
        }
    }

    TableMemory* memory_;
    TableArray<std::uint64_t> slots_;
    BlockArena arena_;
    std::size_t count_ = 0;
};

}  // namespace veilmark::detail
