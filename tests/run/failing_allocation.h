#pragma once

#include <cstddef>

#include "tests/support/system_call_faults.h"

namespace veilmark::test {

// While one lives, every allocation through operator new whose size lies in [smallest, largest]
// fails with std::bad_alloc, and so does every anonymous mapping of such a size (large tables
// are mapped apart from the heap), as when memory runs out for one large piece and for nothing
// else. Linking this file replaces the program's operator new and delete.
class FailingAllocations {
public:
    FailingAllocations(std::size_t smallest, std::size_t largest);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;

    // How many allocations failed so far.
    static int Failures();

private:
    ReplacedSystemCalls calls_;
};

}  // namespace veilmark::test
