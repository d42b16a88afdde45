/*
 * Replaces the global operator new and delete with malloc and free. While a FailingAllocations
 * object lives, heap allocations and anonymous mmap calls whose size falls in its range throw or
 * fail, and each failure is counted. The range and the count are file-level atomics shared by
 * Allocate, the mmap replacement and the class. A second object therefore overwrites the range and
 * resets the count.
 */
#include "tests/run/failing_allocation.h"

#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace veilmark::test {
namespace {

std::atomic<std::size_t> smallestFailing{0};
std::atomic<std::size_t> largestFailing{0};
std::atomic<int> failures{0};

bool Fails(std::size_t size) {
    const std::size_t largest = largestFailing.load(std::memory_order_relaxed);
    // A largestFailing of zero means no object is active, and the destructor restores that. A
    // range of [5, 10] fails every size from 5 through 10 inclusive.
    return largest != 0 && size >= smallestFailing.load() && size <= largest;
}

void* Allocate(std::size_t size) {
    if (Fails(size)) {
        failures.fetch_add(1);
        throw std::bad_alloc();
    }
    // malloc(0) may return null, so a zero-size request asks for one byte, keeping a usable result
    // for new.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

FailingAllocations::FailingAllocations(std::size_t smallest, std::size_t largest) {
    failures.store(0);
    smallestFailing.store(smallest);
    largestFailing.store(largest);
    // The replacement is a captureless lambda, so the saved mmap pointer is kept in a static that
    // the lambda can read.
    static decltype(SystemCalls::mmap) mapForReal = nullptr;
    mapForReal = calls_->mmap;
    calls_->mmap = [](void* place, std::size_t size, int protection, int flags, int fd,
                      off_t offset) -> void* {
        // Only anonymous mappings are failed, with ENOMEM and MAP_FAILED; file mappings always
        // reach the saved call.
        if ((flags & MAP_ANONYMOUS) != 0 && Fails(size)) {
            failures.fetch_add(1);
            errno = ENOMEM;
            return MAP_FAILED;
        }
        return mapForReal(place, size, protection, flags, fd, offset);
    };
}

FailingAllocations::~FailingAllocations() {
    // Zero makes Fails false for both operator new and the mmap replacement.
    largestFailing.store(0);
}

int FailingAllocations::Failures() {
    return failures.load();
}

}  // namespace veilmark::test

void* operator new(std::size_t size) {
    return veilmark::test::Allocate(size);
}
void* operator new[](std::size_t size) {
    return veilmark::test::Allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
