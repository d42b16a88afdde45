#include "files/budgeted_table_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "files/memory_budget.h"
#include "files/spill_file.h"
#include "files/system_calls.h"

namespace veilmark {
namespace {

// Smaller regions (the first slots and blocks of every table) always come from the heap: they
// are few per table, and a file for them would cost more than it saves.
constexpr std::size_t kSmallRegion = std::size_t{64} << 10;

// Spilled pages come back into memory as they are used, and are taken out again once more of
// them are resident than ResidentSpillAllowance(). A read of a page of a file brings in with it
// those of its neighbours that the system holds already, up to sixteen pages of 4 KiB
// ("fault-around"), so what the accesses brought in is not known from their number: it is looked
// at after this many of them, which bring in 4 MiB at most.
constexpr std::size_t kAccessesBetweenLooks = 64;

std::size_t RoundUpToPages(std::size_t size) {
    static const std::size_t page = [] {
        const long bytes = System().sysconf(_SC_PAGESIZE);
        return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{4096};
    }();
    return (size + page - 1) / page * page;
}

class BudgetedTableMemory final : public TableMemory {
public:
    explicit BudgetedTableMemory(std::string spillFolder) : spill_(std::move(spillFolder)) {}

    Region Allocate(std::size_t size) override {
        if (size < kSmallRegion) {
            void* data = std::calloc(size == 0 ? 1 : size, 1);
            if (data == nullptr) {
                throw std::bad_alloc();
            }
            TakeTableMemory(size);
            return {data, false};
        }
        // Mapped apart rather than from the heap, so that a freed region leaves the process at
        // once and the budget counts what it holds.
        const std::size_t rounded = RoundUpToPages(size);
        if (TryTakeTableMemory(rounded)) {
            void* data = System().mmap(nullptr, rounded, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (data == MAP_FAILED) {
                GiveBackTableMemory(rounded);
                throw std::bad_alloc();
            }
            return {data, false};
        }
        const std::lock_guard lock(mutex_);
        return {spill_.Allocate(size), true};
    }

    void Free(void* data, std::size_t size) noexcept override {
        if (size < kSmallRegion) {
            std::free(data);
            GiveBackTableMemory(size);
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            if (spill_.Holds(data)) {
                spill_.Free(data, size);
                return;
            }
        }
        const std::size_t rounded = RoundUpToPages(size);
        System().munmap(data, rounded);
        GiveBackTableMemory(rounded);
    }

    void Accessed(std::size_t count) noexcept override {
        const std::size_t before = accesses_.fetch_add(count, std::memory_order_relaxed);
        if ((before + count) / kAccessesBetweenLooks != before / kAccessesBetweenLooks) {
            const std::lock_guard lock(mutex_);
            if (spill_.ResidentBytes() > ResidentSpillAllowance()) {
                spill_.DropResidentPages();
            }
        }
    }

private:
    std::mutex mutex_;
    SpillFile spill_;
    std::atomic<std::size_t> accesses_{0};
};

}  // namespace

std::shared_ptr<TableMemory> MakeBudgetedTableMemory(std::string spillFolder) {
    return std::make_shared<BudgetedTableMemory>(std::move(spillFolder));
}

}  // namespace veilmark
