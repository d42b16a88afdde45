#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "run/anonymizing_run.h"
#include "run/run_steps.h"
#include "run/written_results.h"

namespace veilmark {

// Masks the entries up to jobs files at a time, steps 118 to 156 of each. The observer hears
// everything on the calling thread and in list order, as when the entries are masked one at a
// time: an entry's reports and progress wait until the entries before it are over, its options
// are read in list order when a job is free for it, and its result takes its place only after
// the results of the entries before it, so a stop leaves no result of an entry it did not reach.
// A stop ends the work within a chunk and marks steps stopped. False, with nothing done, when no
// thread could be started for the jobs.
bool MaskEntriesInParallel(const std::vector<std::string>& paths, int jobs,
                           RunOptionsProvider& options, RunObserver& observer,
                           const std::atomic<bool>& stop, RunSteps& steps, WrittenResults& written,
                           RunSummary& summary);

}  // namespace veilmark
