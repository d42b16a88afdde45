#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/code_units.h"
#include "engine/detail/address_store.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/prefetch.h"
#include "engine/detail/table_array.h"
#include "engine/table_memory.h"

namespace veilmark::detail {

// The local parts, or the domains, of the listed addresses, letter case ignored, for the full
// search. The texts stay where they are, in the store: a slot is eight bytes, the reference of an
// entry whose part it is and 32 bits of the part's rolling hash. Sized once for every address,
// filled, then cut to what the distinct parts need, and read.
class PartIndex {
public:
    enum class Part { kLocal, kDomain };

    PartIndex(Part part, std::size_t expected, TableMemory& memory)
        : part_(part), memory_(&memory), slots_(memory, SlotCountFor(expected)) {}

    void Prefetch(std::uint64_t hash) const { detail::Prefetch(&slots_[SlotOf(hash)]); }

    // Adds the part of the entry at reference, unless an equal one is there. At most the expected
    // number of parts.
    void Insert(const AddressStore& store, std::uint32_t reference, std::uint64_t hash) {
        NoteAccesses(store);
        const std::string_view text = PartOf(store.At(reference));
        std::size_t i = SlotOf(hash);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[i];
            if (slot == kEmpty) {
                break;
            }
            if (TagOf(slot) == TagOf(hash) && Equal(store, slot, text)) {
                return;
            }
        }
        slots_[i] = (std::uint64_t{reference + 1} << 32) | TagOf(hash);
        ++count_;
    }

    // Gives back the slots that the distinct parts leave empty.
    void ShrinkToFit(const AddressStore& store) {
        const std::size_t slots = SlotCountFor(count_);
        if (slots >= slots_.size()) {
            return;
        }
        TableArray<std::uint64_t> old(*memory_, slots);
        std::swap(old, slots_);
        for (const std::uint64_t slot : old) {
            if (slot != kEmpty) {
                NoteAccesses(store);
                std::size_t i = SlotOf(RollingHash(PartOf(EntryOf(store, slot))));
                while (slots_[i] != kEmpty) {
                    i = (i + 1) & (slots_.size() - 1);
                }
                slots_[i] = slot;
            }
        }
    }

    template <CodeUnit Unit>
    bool Contains(const AddressStore& store, std::basic_string_view<Unit> text,
                  std::uint64_t hash) const {
        NoteAccesses(store);
        for (std::size_t i = SlotOf(hash);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint64_t slot = slots_[i];
            if (slot == kEmpty) {
                return false;
            }
            if (TagOf(slot) == TagOf(hash) && Equal(store, slot, text)) {
                return true;
            }
        }
    }

private:
    static constexpr std::uint64_t kEmpty = 0;

    // A power of two with a quarter or more to spare, so that probe runs stay short.
    static std::size_t SlotCountFor(std::size_t parts) {
        return std::bit_ceil(std::max<std::size_t>(parts + parts / 3 + 1, 16));
    }

    std::string_view PartOf(const char* entry) const {
        const std::string_view address = AddressStore::Spelling(entry);
        const std::size_t at = address.find('@');
        return part_ == Part::kLocal ? address.substr(0, at) : address.substr(at + 1);
    }
    static const char* EntryOf(const AddressStore& store, std::uint64_t slot) {
        return store.At(static_cast<std::uint32_t>((slot >> 32) - 1));
    }

    void NoteAccesses(const AddressStore& store) const {
        if (slots_.paged()) [[unlikely]] {
            memory_->Accessed(2);
        } else {
            store.NoteAccesses(1);
        }
    }

    static std::uint64_t TagOf(std::uint64_t value) { return value & 0xffffffffu; }
    std::size_t SlotOf(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9e3779b97f4a7c15u) >>
                                        (64 - std::countr_zero(slots_.size())));
    }

    template <CodeUnit Unit>
    bool Equal(const AddressStore& store, std::uint64_t slot,
               std::basic_string_view<Unit> text) const {
        const std::string_view stored = PartOf(EntryOf(store, slot));
        if (stored.size() != text.size()) {
            return false;
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (FoldedValue(text[i]) != FoldAscii(static_cast<unsigned char>(stored[i]))) {
                return false;
            }
        }
        return true;
    }

    Part part_;
    TableMemory* memory_;
    TableArray<std::uint64_t> slots_;
    std::size_t count_ = 0;
};

// Which pairs of a local part and a domain make a listed address, as a filter: it never says no
// to a pair that does, and says yes to few that do not. Two bits of sixteen per address; each
// yes is then checked in the store.
class PairFilter {
public:
    PairFilter(std::size_t addresses, TableMemory& memory)
        : memory_(&memory), bits_(memory, std::bit_ceil(std::max<std::size_t>(addresses, 4)) / 4) {}

    void Add(std::uint64_t localHash, std::uint64_t domainHash) {
        NoteAccesses();
        const std::uint64_t key = Key(localHash, domainHash);
        Set(key);
        Set(key >> 32);
    }

    bool MayHold(std::uint64_t localHash, std::uint64_t domainHash) const {
        NoteAccesses();
        const std::uint64_t key = Key(localHash, domainHash);
        return Test(key) && Test(key >> 32);
    }

private:
    static std::uint64_t Key(std::uint64_t localHash, std::uint64_t domainHash) {
        return FoldedProduct(localHash ^ Keys().mix1, domainHash ^ Keys().mix2);
    }
    void Set(std::uint64_t key) {
        const std::size_t bit = static_cast<std::size_t>(key) & (bits_.size() * 64 - 1);
        bits_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
    bool Test(std::uint64_t key) const {
        const std::size_t bit = static_cast<std::size_t>(key) & (bits_.size() * 64 - 1);
        return (bits_[bit / 64] >> (bit % 64) & 1u) != 0;
    }

    void NoteAccesses() const {
        if (bits_.paged()) [[unlikely]] {
            memory_->Accessed(2);
        }
    }

    TableMemory* memory_;
    TableArray<std::uint64_t> bits_;
};

}  // namespace veilmark::detail
