#pragma once

#include <cstddef>

namespace veilmark {

// What the address tables of the whole process may keep in memory at once, in bytes: one budget
// for every job and thread. Past it, tables continue in a file (BudgetedTableMemory).
std::size_t TableMemoryBudget();
// 0 puts the default back.
void SetTableMemoryBudget(std::size_t bytes);
// A quarter of the machine's physical memory.
std::size_t DefaultTableMemoryBudget();
// What the tables keep in memory now, in bytes.
std::size_t TableMemoryInUse();
// The part of the budget left for pages of the tables' files that their accesses bring into
// memory: an eighth of it, from 4 MiB (even where that passes a very small budget) to 32 MiB.
std::size_t ResidentSpillAllowance();

// Takes bytes from what the budget leaves for memory, the allowance set apart; false, and nothing
// taken, when they do not fit.
bool TryTakeTableMemory(std::size_t bytes);
// Takes bytes from the budget whether they fit or not.
void TakeTableMemory(std::size_t bytes);
void GiveBackTableMemory(std::size_t bytes);

}  // namespace veilmark
