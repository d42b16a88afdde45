#pragma once

#include <cstddef>
#include <memory>

namespace veilmark {

// Where address tables keep their large arrays: the slots of their indexes and the blocks that
// hold the addresses, all in proportion to the number of addresses. The heap unless a front end
// says otherwise: it may hand tables a memory that keeps to a budget and continues in a file past
// it. Tables on several threads may share one, so every call must be safe from any thread.
class TableMemory {
public:
    virtual ~TableMemory() = default;

    struct Region {
        void* data = nullptr;
        // The region's pages come in from elsewhere as they are used and must be given back now
        // and then: the table tells Accessed of its accesses to such regions.
        bool paged = false;
    };

    // size bytes, all zero, aligned for any scalar type. Throws when the memory is refused.
    virtual Region Allocate(std::size_t size) = 0;
    // Gives back a region that Allocate handed out, with the size it was asked for.
    virtual void Free(void* data, std::size_t size) noexcept = 0;
    // A table made about count accesses to paged regions, each to at most one page.
    virtual void Accessed(std::size_t count) noexcept { (void)count; }
};

// The plain heap: no budget, nothing paged.
std::shared_ptr<TableMemory> HeapTableMemory();

// The memory of tables made without one: the heap unless SetDefaultTableMemory put another in
// place. nullptr puts the heap back.
std::shared_ptr<TableMemory> DefaultTableMemory();
void SetDefaultTableMemory(std::shared_ptr<TableMemory> memory);

}  // namespace veilmark
