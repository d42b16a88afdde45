#pragma once

#include "cli/command_line.h"

namespace veilmark::cli {

class ReportLog;

// Thrown when a signal interrupts a run or a check; the caller ends the process by that signal.
struct RunInterrupted {};

// The --check run: reads every file of the command line's PATHs once, writes nothing, and prints
// a line for each file that holds an address not in its masked form. Returns the exit status:
// 0 all clean, 1 an unmasked address somewhere, 2 a file or folder that could not be read.
int CheckFiles(const CommandLine& line, ReportLog* report);

}  // namespace veilmark::cli
