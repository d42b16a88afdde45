#include "engine/table_memory.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace veilmark {
namespace {

class HeapMemory final : public TableMemory {
public:
    // Through operator new like every other allocation of the engine, so that a program that
    // replaces it (a test that makes allocations fail) governs the tables too.
    Region Allocate(std::size_t size) override {
        void* data = ::operator new(size == 0 ? 1 : size);
        std::memset(data, 0, size);
        return {data, false};
    }
    void Free(void* data, std::size_t) noexcept override { ::operator delete(data); }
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
