/*
 * Keeps a fixed count of trivially copyable elements in one region taken from a TableMemory, and
 * hands that region back to the same memory when the array is destroyed or assigned over. Moves
 * pass the region on and leave the source holding nothing, so that each region is freed exactly
 * once; copying is deleted for the same reason. The region's paged flag is kept for callers that
 * count their accesses.
 */
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "engine/table_memory.h"

namespace veilmark::detail {

// A fixed number of zeroed elements in a region of a TableMemory, given back when the array
// goes. Elements are plain words: they are never constructed or destroyed one by one.
template <class T>
class TableArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    TableArray() = default;
    TableArray(TableMemory& memory, std::size_t count) : memory_(&memory), size_(count) {
        // A count of zero allocates nothing: data_ stays null, so Release later frees nothing.
        if (count > 0) {
            const TableMemory::Region region = memory.Allocate(count * sizeof(T));
            data_ = static_cast<T*>(region.data);
            paged_ = region.paged;
        }
    }
    ~TableArray() { Release(); }

    // The moved-from array keeps memory_ but has a null data_ and size zero, so its destructor
    // frees nothing.
    TableArray(TableArray&& other) noexcept
        : memory_(other.memory_),
          data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          paged_(std::exchange(other.paged_, false)) {}
    TableArray& operator=(TableArray&& other) noexcept {
        if (this != &other) {
            Release();
            memory_ = other.memory_;
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            paged_ = std::exchange(other.paged_, false);
        }
        return *this;
    }
    TableArray(const TableArray&) = delete;
    TableArray& operator=(const TableArray&) = delete;

    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    // The elements lie in paged memory (TableMemory::Region::paged).
    bool paged() const { return paged_; }

private:
    // Free is given the same byte count, size_ * sizeof(T), that Allocate was asked for.
    void Release() noexcept {
        if (data_ != nullptr) {
            memory_->Free(data_, size_ * sizeof(T));
            data_ = nullptr;
            size_ = 0;
        }
    }

    TableMemory* memory_ = nullptr;
    T* data_ = nullptr;
    std::size_t size_ = 0;
    bool paged_ = false;
};

}  // namespace veilmark::detail
