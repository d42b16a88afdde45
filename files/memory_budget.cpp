/*
 * Keeps one process-wide byte budget for table memory in two atomics: the set budget, where 0
 * selects the default, and the bytes in use. Callers take with TryTakeTableMemory, or
 * TakeTableMemory when they must, and return the same amount with GiveBackTableMemory.
 */
#include "files/memory_budget.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "files/system_calls.h"

namespace veilmark {
namespace {

std::atomic<std::size_t> budget{0};  // 0: the default
std::atomic<std::size_t> inUse{0};

}  // namespace

std::size_t DefaultTableMemoryBudget() {
    const long pages = System().sysconf(_SC_PHYS_PAGES);
    const long pageSize = System().sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        // A system that does not say: what a small machine of today has, a quarter of 4 GiB.
        return std::size_t{1} << 30;
    }
    // Dividing the page count before multiplying keeps the product small: 4,000,000 pages of 4096
    // bytes give 1,000,000 × 4096, about 3.8 GiB.
    return static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(pageSize);
}

std::size_t TableMemoryBudget() {
    const std::size_t set = budget.load(std::memory_order_relaxed);
    if (set != 0) {
        return set;
    }
    // The default is computed once, on first use, and kept.
    static const std::size_t byDefault = DefaultTableMemoryBudget();
    return byDefault;
}

void SetTableMemoryBudget(std::size_t bytes) {
    budget.store(bytes, std::memory_order_relaxed);
}

std::size_t TableMemoryInUse() {
    return inUse.load(std::memory_order_relaxed);
}

std::size_t ResidentSpillAllowance() {
    constexpr std::size_t kLeast = std::size_t{4} << 20;
    constexpr std::size_t kMost = std::size_t{32} << 20;
    return std::clamp(TableMemoryBudget() / 8, kLeast, kMost);
}

bool TryTakeTableMemory(std::size_t bytes) {
    const std::size_t budget = TableMemoryBudget();
    const std::size_t allowance = ResidentSpillAllowance();
    const std::size_t limit = budget > allowance ? budget - allowance : 0;
    std::size_t used = inUse.load(std::memory_order_relaxed);
    do {
        // Written as used > limit - bytes so that used + bytes cannot overflow; a 1 GiB budget
        // gives an allowance of 32 MiB and a limit of 992 MiB.
        if (bytes > limit || used > limit - bytes) {
            return false;
        }
    } while (!inUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
    return true;
}

void TakeTableMemory(std::size_t bytes) {
    inUse.fetch_add(bytes, std::memory_order_relaxed);
}

void GiveBackTableMemory(std::size_t bytes) {
    inUse.fetch_sub(bytes, std::memory_order_relaxed);
}

}  // namespace veilmark
