#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/detail/table_array.h"
#include "engine/table_memory.h"

namespace veilmark::detail {

// Bytes appended in blocks that never move: growing copies nothing, and memory is touched only
// as it is filled. Each piece is known by a 32-bit reference of block number and position, so
// that an index of pieces costs four bytes a piece. The blocks come from a TableMemory.
class BlockArena {
public:
    explicit BlockArena(TableMemory& memory) : memory_(&memory) {}

    static constexpr int kPositionBits = 20;
    static constexpr int kReferenceBits = 32;

    // Room for size bytes, all in one block: its reference and where to write them.
    std::pair<std::uint32_t, char*> Append(std::size_t size) {
        if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
            AddBlock(size);
        }
        Block& block = blocks_.back();
        const auto reference =
            static_cast<std::uint32_t>(((blocks_.size() - 1) << kPositionBits) | block.used);
        char* place = block.data.data() + block.used;
        block.used += size;
        return {reference, place};
    }

    const char* At(std::uint32_t reference) const {
        return blocks_[reference >> kPositionBits].data.data() +
               (reference & ((std::uint32_t{1} << kPositionBits) - 1));
    }

    // Calls visit(reference, bytes) for every piece, in order of appending; size(bytes) says
    // how long a piece is.
    template <class Size, class Visit>
    void ForEach(Size&& size, Visit&& visit) const {
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const Block& block = blocks_[b];
            for (std::size_t position = 0; position < block.used;) {
                const char* piece = block.data.data() + position;
                visit(static_cast<std::uint32_t>((b << kPositionBits) | position), piece);
                position += size(piece);
            }
        }
    }

    // Some block lies in paged memory (TableMemory::Region::paged).
    bool paged() const { return paged_; }

private:
    static constexpr std::size_t kFirstBlock = std::size_t{1} << 12;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << kPositionBits;

    struct Block {
        TableArray<char> data;
        std::size_t capacity;
        std::size_t used;
    };

    void AddBlock(std::size_t size) {
        // One less than all: a reference of all ones stays free, for an index to mean "none".
        if (blocks_.size() + 1 >= (std::size_t{1} << (kReferenceBits - kPositionBits))) {
            throw std::length_error("too many addresses");
        }
        // Blocks grow to a megabyte; a piece larger than that gets a block of its own, full at
        // once, so that every piece starts within a block's first megabyte.
        std::size_t capacity =
            blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().capacity, kLargestBlock);
        capacity = std::max(capacity, size);
        TableArray<char> data(*memory_, capacity);
        paged_ = paged_ || data.paged();
        blocks_.push_back({std::move(data), capacity, 0});
    }

    TableMemory* memory_;
    std::vector<Block> blocks_;
    bool paged_ = false;
};

}  // namespace veilmark::detail
