#pragma once

#include <atomic>

#include "run/anonymizing_run.h"

namespace veilmark::cli {

// Turns SIGINT, SIGTERM and SIGHUP into a stop request for the run, so that it ends between
// chunks and leaves no temporary file behind. Blocking reads are interrupted, not restarted.
void InstallInterruptHandlers(AnonymizingRun& run);

// Set once such a signal arrived.
const std::atomic<bool>& Interrupted();

// Ends the process by the signal that interrupted it, as a shell expects of a program that
// was interrupted; returns when none did.
void RaiseCaughtSignal();

}  // namespace veilmark::cli
