#pragma once

#include <cstddef>

#include "files/memory_budget.h"

namespace veilmark::test {

// The process's budget for address tables, set for one test; the default comes back at the end.
class BudgetOf {
public:
    explicit BudgetOf(std::size_t bytes) { SetTableMemoryBudget(bytes); }
    ~BudgetOf() { SetTableMemoryBudget(0); }
    BudgetOf(const BudgetOf&) = delete;
    BudgetOf& operator=(const BudgetOf&) = delete;
};

}  // namespace veilmark::test
