#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/block_arena.h"
#include "engine/char_class.h"
#include "engine/code_units.h"
#include "engine/fold_hash.h"

namespace veilmark::detail {

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A set of texts compared with ASCII letter case ignored, each numbered in order of insertion
// and kept as first spelled, with an optional companion text of the same length (the mask).
// Keys hold units below 256 (addresses are ASCII). Entries lie back to back in one arena, a short
// header, the text and its companion together, so that a look-up touches one slot and one place
// in the arena. The caller passes the key's FoldedHash, which it has at hand.
class FoldedKeySet {
public:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    FoldedKeySet() : slots_(kInitialSlots, kEmpty) {}

    // The key's entry, or nullptr.
    template <CodeUnit Unit>
    const char* Find(std::basic_string_view<Unit> key, std::uint64_t hash) const {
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

    // The key's number, and whether it was added now. A new key gets a companion of its length
    // when writeCompanion is given: it is called with the place to write it.
    template <CodeUnit Unit, class WriteCompanion = std::nullptr_t>
    std::pair<std::uint32_t, bool> Insert(std::basic_string_view<Unit> key, std::uint64_t hash,
                                          WriteCompanion writeCompanion = nullptr) {
        const std::uint64_t tag = TagOf(hash);
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[i];
            if (slot == kEmpty) {
                break;
            }
            if ((slot & kTagMask) == tag && Equal(EntryAt(slot), key)) {
                return {Id(EntryAt(slot)), false};
            }
        }
        if (key.size() > 0xffffffffu) {
            throw std::length_error("address too long");
        }
        constexpr bool kCompanion = !std::is_same_v<WriteCompanion, std::nullptr_t>;
        const auto id = static_cast<std::uint32_t>(count_);
        const Header header{static_cast<std::uint32_t>(key.size()), id};
        const auto [reference, entry] =
            arena_.Append(sizeof(Header) + (kCompanion ? 2 : 1) * key.size());
        char* place = entry;
        std::memcpy(place, &header, sizeof(Header));
        place += sizeof(Header);
        for (Unit unit : key) {
            *place++ = static_cast<char>(unit);
        }
        if constexpr (kCompanion) {
            writeCompanion(place);
            companions_ = true;
        }
        slots_[i] = ((reference + 1) << kTagBits) | tag;
        ++count_;
        if (count_ * 2 > slots_.size()) {
            Rehash(slots_.size() * 2);
        }
        return {id, true};
    }

    // An entry's number and text, as first spelled.
    static std::uint32_t Id(const char* entry) { return ReadHeader(entry).id; }
    static std::string_view Spelling(const char* entry) {
        return {entry + sizeof(Header), ReadHeader(entry).length};
    }
    static const char* Companion(const char* entry) {
        return entry + sizeof(Header) + ReadHeader(entry).length;
    }

    // Hints that a look-up of this hash comes soon: the first brings its slot near, the second,
    // once the slot is near, the entry it points to. Lets a caller overlap the memory waits of
    // several look-ups.
    void PrefetchSlot(std::uint64_t hash) const { Prefetch(&slots_[SlotOf(hash)]); }
    void PrefetchEntry(std::uint64_t hash) const {
        const std::uint64_t slot = slots_[SlotOf(hash)];
        if (slot != kEmpty && (slot & kTagMask) == TagOf(hash)) {
            Prefetch(EntryAt(slot));
        }
    }

    // Calls visit(entry) for every entry, in order of insertion.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        arena_.ForEach([this](const char* entry) { return EntrySize(entry); },
                       [&](std::uint64_t, const char* entry) { visit(entry); });
    }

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
    void clear() {
        slots_.assign(kInitialSlots, kEmpty);
        shift_ = kInitialShift;
        arena_.clear();
        count_ = 0;
        companions_ = false;
    }

private:
    static constexpr std::size_t kInitialSlots = 16;
    static constexpr int kInitialShift = 64 - 4;  // log2 of kInitialSlots
    // A slot holds the entry's reference in the arena, plus one, in its high 40 bits and 24 bits
    // of the key's hash below: eight bytes, so that large tables stay small. Zero is empty.
    static constexpr std::uint64_t kEmpty = 0;
    static constexpr int kTagBits = 64 - BlockArena::kReferenceBits;
    static constexpr std::uint64_t kTagMask = (std::uint64_t{1} << kTagBits) - 1;

    static std::uint64_t TagOf(std::uint64_t hash) { return hash & kTagMask; }
    const char* EntryAt(std::uint64_t slot) const { return arena_.At((slot >> kTagBits) - 1); }
    struct Header {
        std::uint32_t length;
        std::uint32_t id;
    };

    static Header ReadHeader(const char* entry) {
        Header header;
        std::memcpy(&header, entry, sizeof(Header));
        return header;
    }

    std::size_t SlotOf(std::uint64_t hash) const {
        // The top bits; the tag takes the bottom ones.
        return static_cast<std::size_t>(hash >> shift_);
    }

    template <CodeUnit Unit>
    static bool Equal(const char* entry, std::basic_string_view<Unit> key) {
        if (ReadHeader(entry).length != key.size()) {
            return false;
        }
        const char* stored = entry + sizeof(Header);
        if constexpr (sizeof(Unit) == 1) {
            std::size_t i = 0;
            for (; i + 8 <= key.size(); i += 8) {
                if (LoadFolded(key.data() + i, 8) != FoldWord(LoadBytes(stored + i, 8))) {
                    return false;
                }
            }
            const std::size_t rest = key.size() - i;
            return LoadFolded(key.data() + i, rest) == FoldWord(LoadBytes(stored + i, rest));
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

    // Slots keep only a few bits of each hash: the keys are hashed again, in arena order, a few
    // entries ahead of their placing so that the memory waits of the new slots overlap.
    void Rehash(std::size_t slotCount) {
        slots_.assign(slotCount, kEmpty);
        shift_ = 64 - std::countr_zero(slotCount);
        constexpr std::size_t kAhead = 16;
        struct Ahead {
            std::uint64_t reference;
            std::uint64_t hash;
        };
        std::array<Ahead, kAhead> ahead{};
        std::size_t hashed = 0;
        const auto place = [&](const Ahead& entry) {
            std::size_t i = SlotOf(entry.hash);
            while (slots_[i] != kEmpty) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = ((entry.reference + 1) << kTagBits) | TagOf(entry.hash);
        };
        arena_.ForEach([this](const char* entry) { return EntrySize(entry); },
                       [&](std::uint64_t reference, const char* entry) {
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

    std::size_t EntrySize(const char* entry) const {
        return sizeof(Header) + (companions_ ? 2 : 1) * ReadHeader(entry).length;
    }

    std::vector<std::uint64_t> slots_;
    int shift_ = kInitialShift;
    BlockArena arena_;
    std::size_t count_ = 0;
    bool companions_ = false;  // every entry has one, or none
};

}  // namespace veilmark::detail
