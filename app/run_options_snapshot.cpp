/*
 * Each setter and CurrentOptions take the same mutex. A run thread's copy is therefore never taken
 * halfway through a write of the folder string, and the returned copy is built while the lock is
 * held.
 */
#include "app/run_options_snapshot.h"

#include <utility>

namespace veilmark {

void RunOptionsSnapshot::SetMask(MaskMode mask) {
    const std::lock_guard lock(mutex_);
    options_.mask = mask;
}

void RunOptionsSnapshot::SetOutput(OutputMode output) {
    const std::lock_guard lock(mutex_);
    options_.output = output;
}

void RunOptionsSnapshot::SetOutputFolder(std::string folder) {
    const std::lock_guard lock(mutex_);
    options_.outputFolder = std::move(folder);
}

RunOptions RunOptionsSnapshot::CurrentOptions() {
    const std::lock_guard lock(mutex_);
    return options_;
}

}  // namespace veilmark
