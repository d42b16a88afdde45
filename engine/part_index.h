#pragma once

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/char_class.h"
#include "engine/code_units.h"
#include "engine/folded_key_set.h"

namespace veilmark::detail {

// A power of two with room for twice the expected entries, so probe runs stay short.
inline std::size_t SlotCountFor(std::size_t expected) {
    std::size_t slots = 16;
    while (slots < expected * 2) {
        slots *= 2;
    }
    return slots;
}

// Local parts or domains of the listed addresses, numbered, for the full search, letter case
// ignored. The texts stay where they are, in the table's arena; slots point at them. Filled once,
// then read.
class PartIndex {
public:
    static constexpr std::uint32_t kAbsent = 0xffffffffu;

    explicit PartIndex(std::size_t expected) {
        const std::size_t slots = SlotCountFor(expected);
        slots_.resize(slots);
        shift_ = 64 - std::countr_zero(slots);
    }

    void Prefetch(std::uint64_t hash) const { detail::Prefetch(&slots_[SlotOf(hash)]); }

    // The number of the text, new or old.
    std::uint32_t Insert(std::string_view text, std::uint64_t hash) {
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.text == nullptr) {
                break;
            }
            if (slot.hash == hash && slot.length == text.size() && Equal(slot.text, text)) {
                return slot.id;
            }
        }
        slots_[i] = {hash, count_, static_cast<std::uint32_t>(text.size()), text.data()};
        return count_++;
    }

    template <CodeUnit Unit>
    std::uint32_t Find(std::basic_string_view<Unit> text, std::uint64_t hash) const {
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[i];
            if (slot.text == nullptr) {
                return kAbsent;
            }
            if (slot.hash == hash && slot.length == text.size() && Equal(slot.text, text)) {
                return slot.id;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t id = 0;
        std::uint32_t length = 0;
        const char* text = nullptr;
    };

    template <CodeUnit Unit>
    static bool Equal(const char* stored, std::basic_string_view<Unit> text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (FoldedValue(text[i]) != FoldAscii(static_cast<unsigned char>(stored[i]))) {
                return false;
            }
        }
        return true;
    }

    std::size_t SlotOf(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15u) >> shift_);
    }

    std::vector<Slot> slots_;
    int shift_ = 0;
    std::uint32_t count_ = 0;
};

// Pairs of a local-part number and a domain number, each with the table entry they make.
class PairIndex {
public:
    explicit PairIndex(std::size_t expected) {
        const std::size_t slots = SlotCountFor(expected);
        slots_.resize(slots);
        shift_ = 64 - std::countr_zero(slots);
    }

    void Prefetch(std::uint32_t local, std::uint32_t domain) const {
        detail::Prefetch(&slots_[SlotOf(Key(local, domain))]);
    }

    void Insert(std::uint32_t local, std::uint32_t domain, const char* entry) {
        const std::uint64_t key = Key(local, domain);
        std::size_t i = SlotOf(key);
        while (slots_[i].entry != nullptr && slots_[i].key != key) {
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = {key, entry};
    }

    // The entry, or nullptr.
    const char* Find(std::uint32_t local, std::uint32_t domain) const {
        const std::uint64_t key = Key(local, domain);
        for (std::size_t i = SlotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
            if (slots_[i].entry == nullptr || slots_[i].key == key) {
                return slots_[i].entry;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        const char* entry = nullptr;
    };

    static std::uint64_t Key(std::uint32_t local, std::uint32_t domain) {
        return (std::uint64_t{local} << 32) | domain;
    }
    std::size_t SlotOf(std::uint64_t key) const {
        return static_cast<std::size_t>(((key ^ (key >> 29)) * 0x9e3779b97f4a7c15u) >> shift_);
    }

    std::vector<Slot> slots_;
    int shift_ = 0;
};

}  // namespace veilmark::detail
