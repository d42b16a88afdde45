#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/char_class.h"
#include "engine/code_units.h"
#include "engine/fold_hash.h"

namespace veilmark::detail {

// A set of texts compared with ASCII letter case ignored, each numbered in order of insertion
// and each with a payload of bytes. Keys hold units below 256 (addresses are ASCII). Entries lie
// back to back in one arena, header, folded key and payload together, so that a look-up touches
// one slot and one place in the arena. The caller passes the key's hash, so that walks that grow
// a hash unit by unit can look up without hashing again.
class FoldedKeySet {
public:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    struct Entry {
        std::uint32_t id;
        std::string_view key;  // folded
        std::string_view payload;
    };

    FoldedKeySet() : slots_(kInitialSlots) {}

    // The key's entry, or nullptr.
    template <CodeUnit Unit>
    const char* Find(std::basic_string_view<Unit> key, std::uint64_t hash) const {
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.offset == kEmpty) {
                return nullptr;
            }
            if (slot.hash == hash && Equal(slot.offset, key)) {
                return arena_.data() + slot.offset;
            }
        }
    }

    template <CodeUnit Unit>
    std::uint32_t FindId(std::basic_string_view<Unit> key, std::uint64_t hash) const {
        const char* entry = Find(key, hash);
        return entry == nullptr ? kAbsent : Read(entry).id;
    }

    // The key's number, and whether it was added now (with the payload given).
    template <CodeUnit Unit>
    std::pair<std::uint32_t, bool> Insert(std::basic_string_view<Unit> key, std::uint64_t hash,
                                          std::string_view payload = {}) {
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.offset == kEmpty) {
                break;
            }
            if (slot.hash == hash && Equal(slot.offset, key)) {
                return {Read(arena_.data() + slot.offset).id, false};
            }
        }
        const auto id = static_cast<std::uint32_t>(count_);
        const Header header{key.size(), id, static_cast<std::uint32_t>(payload.size())};
        const std::size_t offset = arena_.size();
        arena_.resize(offset + sizeof(Header) + key.size() + payload.size());
        char* place = arena_.data() + offset;
        std::memcpy(place, &header, sizeof(Header));
        place += sizeof(Header);
        for (Unit unit : key) {
            *place++ = static_cast<char>(FoldedValue(unit));
        }
        if (!payload.empty()) {
            std::memcpy(place, payload.data(), payload.size());
        }
        slots_[i] = Slot{hash, offset};
        ++count_;
        if (count_ * 2 > slots_.size()) {
            Rehash(slots_.size() * 2);
        }
        return {id, true};
    }

    // Hints that a look-up of this hash comes soon: the first brings its slot near, the second,
    // once the slot is near, the entry it points to. Lets a caller overlap the memory waits of
    // several look-ups.
    void PrefetchSlot(std::uint64_t hash) const { Prefetch(&slots_[SlotOf(hash)]); }
    void PrefetchEntry(std::uint64_t hash) const {
        const Slot& slot = slots_[SlotOf(hash)];
        if (slot.hash == hash && slot.offset != kEmpty) {
            Prefetch(arena_.data() + slot.offset);
        }
    }

    static Entry Read(const char* entry) {
        Header header;
        std::memcpy(&header, entry, sizeof(Header));
        const char* key = entry + sizeof(Header);
        return {header.id, std::string_view(key, header.length),
                std::string_view(key + header.length, header.payloadLength)};
    }

    // Calls visit(entry) for every entry, in order of insertion.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        for (std::size_t offset = 0; offset < arena_.size();) {
            const Entry entry = Read(arena_.data() + offset);
            visit(entry);
            offset += sizeof(Header) + entry.key.size() + entry.payload.size();
        }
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
        slots_.assign(kInitialSlots, Slot{});
        shift_ = kInitialShift;
        arena_.clear();
        count_ = 0;
    }

private:
    static constexpr std::size_t kInitialSlots = 16;
    static constexpr int kInitialShift = 64 - 4;  // log2 of kInitialSlots
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};

    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t offset = kEmpty;
    };
    struct Header {
        std::uint64_t length;
        std::uint32_t id;
        std::uint32_t payloadLength;
    };

    static void Prefetch(const void* address) {
#if defined(__GNUC__)
        __builtin_prefetch(address);
#else
        (void)address;
#endif
    }

    std::size_t SlotOf(std::uint64_t hash) const {
        // Fibonacci hashing: the multiply moves well-mixed bits to the top.
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15u) >> shift_);
    }

    template <CodeUnit Unit>
    bool Equal(std::uint64_t offset, std::basic_string_view<Unit> key) const {
        Header header;
        std::memcpy(&header, arena_.data() + offset, sizeof(Header));
        if (header.length != key.size()) {
            return false;
        }
        const char* stored = arena_.data() + offset + sizeof(Header);
        if constexpr (sizeof(Unit) == 1) {
            std::size_t i = 0;
            for (; i + 8 <= key.size(); i += 8) {
                if (LoadFolded(key.data() + i, 8) != LoadBytes(stored + i, 8)) {
                    return false;
                }
            }
            const std::size_t rest = key.size() - i;
            return LoadFolded(key.data() + i, rest) == LoadBytes(stored + i, rest);
        } else {
            // Exact unit by unit: a wide unit must not pass for its low byte.
            for (std::size_t i = 0; i < key.size(); ++i) {
                if (FoldedValue(key[i]) != static_cast<unsigned char>(stored[i])) {
                    return false;
                }
            }
            return true;
        }
    }

    void Rehash(std::size_t slotCount) {
        std::vector<Slot> old(slotCount);
        old.swap(slots_);
        shift_ = 64 - std::countr_zero(slotCount);
        for (const Slot& slot : old) {
            if (slot.offset == kEmpty) {
                continue;
            }
            std::size_t i = SlotOf(slot.hash);
            while (slots_[i].offset != kEmpty) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    int shift_ = kInitialShift;
    std::string arena_;
    std::size_t count_ = 0;
};

}  // namespace veilmark::detail
