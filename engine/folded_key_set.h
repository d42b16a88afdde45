#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/char_class.h"
#include "engine/code_units.h"
#include "engine/fold_hash.h"

namespace veilmark::detail {

// A set of texts compared with ASCII letter case ignored, each with a number in order of
// insertion. Keys hold units below 256 (addresses are ASCII). Keys are stored folded, back to back
// in one arena; the caller passes the key's FoldedHash, so walks that grow a hash unit by unit can
// look up without hashing again.
class FoldedKeySet {
public:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    FoldedKeySet() : slots_(kInitialSlots) {}

    // The key's number, or kAbsent.
    template <CodeUnit Unit>
    std::uint32_t Find(std::basic_string_view<Unit> key, std::uint64_t hash) const {
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.id == kAbsent) {
                return kAbsent;
            }
            if (slot.hash == hash && Equal(slot, key)) {
                return slot.id;
            }
        }
    }

    // The key's number, and whether it was added now.
    template <CodeUnit Unit>
    std::pair<std::uint32_t, bool> Insert(std::basic_string_view<Unit> key, std::uint64_t hash) {
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.id == kAbsent) {
                break;
            }
            if (slot.hash == hash && Equal(slot, key)) {
                return {slot.id, false};
            }
        }
        const auto id = static_cast<std::uint32_t>(count_);
        Slot added{hash, arena_.size(), key.size(), id};
        for (Unit unit : key) {
            arena_.push_back(static_cast<char>(FoldedValue(unit)));
        }
        slots_[i] = added;
        ++count_;
        if (count_ * 2 > slots_.size()) {
            Grow();
        }
        return {id, true};
    }

    std::size_t size() const { return count_; }
    void clear() {
        slots_.assign(kInitialSlots, Slot{});
        arena_.clear();
        count_ = 0;
    }

private:
    static constexpr std::size_t kInitialSlots = 16;

    struct Slot {
        std::uint64_t hash = 0;
        std::size_t offset = 0;
        std::size_t length = 0;
        std::uint32_t id = kAbsent;
    };

    std::size_t SlotOf(std::uint64_t hash) const {
        // The hash is spread over its 61 bits; a multiply moves the mixed bits to the top.
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15u) >> shift_);
    }

    template <CodeUnit Unit>
    bool Equal(const Slot& slot, std::basic_string_view<Unit> key) const {
        if (slot.length != key.size()) {
            return false;
        }
        const char* stored = arena_.data() + slot.offset;
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (FoldedValue(key[i]) != static_cast<unsigned char>(stored[i])) {
                return false;
            }
        }
        return true;
    }

    void Grow() {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        --shift_;
        for (const Slot& slot : old) {
            if (slot.id == kAbsent) {
                continue;
            }
            std::size_t i = SlotOf(slot.hash);
            while (slots_[i].id != kAbsent) {
                i = (i + 1) & (slots_.size() - 1);
            }
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;
    int shift_ = 64 - 4;  // log2 of kInitialSlots
    std::string arena_;
    std::size_t count_ = 0;
};

}  // namespace veilmark::detail
