#include "engine/table_memory.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

namespace veilmark {
namespace {

class HeapMemory final : public TableMemory {
public:
    Region Allocate(std::size_t size) override {
        // calloc takes fresh pages for large sizes, which are zero without being written.
        void* data = std::calloc(size == 0 ? 1 : size, 1);
        if (data == nullptr) {
            throw std::bad_alloc();
        }
        return {data, false};
    }
    void Free(void* data, std::size_t) noexcept override { std::free(data); }
};

std::mutex defaultMutex;

std::shared_ptr<TableMemory>& DefaultSlot() {
    static std::shared_ptr<TableMemory> memory = HeapTableMemory();
    return memory;
}

}  // namespace

std::shared_ptr<TableMemory> HeapTableMemory() {
    static const std::shared_ptr<TableMemory> heap = std::make_shared<HeapMemory>();
    return heap;
}

std::shared_ptr<TableMemory> DefaultTableMemory() {
    const std::lock_guard lock(defaultMutex);
    return DefaultSlot();
}

void SetDefaultTableMemory(std::shared_ptr<TableMemory> memory) {
    const std::lock_guard lock(defaultMutex);
    DefaultSlot() = memory != nullptr ? std::move(memory) : HeapTableMemory();
}

}  // namespace veilmark
