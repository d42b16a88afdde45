/*
 * Bridges process signals to the run. The handler records which signal came, sets a flag that the
 * rest of the program polls, and asks the registered run to stop. After the work has unwound,
 * RaiseCaughtSignal restores the default action and raises the same signal. The process then ends
 * as though the signal had never been caught.
 */
#include "cli/interrupt.h"

#include <csignal>

namespace veilmark::cli {
namespace {

// Lock-free atomics, so that the handler may touch them.
std::atomic<bool> interrupted{false};
std::atomic<int> caughtSignal{0};
std::atomic<AnonymizingRun*> activeRun{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<AnonymizingRun*>::is_always_lock_free);

constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnInterrupt(int signal) {
    // The signal is stored before the flag, so anyone who sees the flag set also finds a nonzero
    // signal to raise.
    caughtSignal.store(signal);
    interrupted.store(true);
    if (AnonymizingRun* run = activeRun.load()) {
        run->RequestStop();
    }
}

}  // namespace

void InstallInterruptHandlers(AnonymizingRun& run) {
    activeRun.store(&run);
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the request
    for (int signal : kHandledSignals) {
        sigaction(signal, &action, nullptr);
    }
}

const std::atomic<bool>& Interrupted() {
    return interrupted;
}

void RaiseCaughtSignal() {
    const int signal = caughtSignal.load();
    if (signal == 0) {
        return;
    }
    // The default action must be restored first: raising under the installed handler would only
    // set the flag again and return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace veilmark::cli
