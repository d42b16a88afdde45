#pragma once

#include <memory>
#include <string>

#include "engine/table_memory.h"

namespace veilmark {

// A TableMemory that keeps to the process's budget (TableMemoryBudget): regions come from memory
// while every table of the process fits in it together, and past it from a SpillFile in
// spillFolder, whose pages are taken out of the process's memory every few hundred accesses.
// Tables that share it may run on several threads.
//
// spillFolder should be the output's, so that the file takes space where the result will;
// the file holds addresses in clear text, and SpillFile keeps it from everyone else.
std::shared_ptr<TableMemory> MakeBudgetedTableMemory(std::string spillFolder);

}  // namespace veilmark
