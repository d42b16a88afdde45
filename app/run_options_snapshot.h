#pragma once

#include <mutex>

#include "run/anonymizing_run.h"

namespace veilmark {

// The window's options as a run reads them: the window's thread writes every change, the run's
// thread reads a copy, and no widget is touched off the window's thread.
class RunOptionsSnapshot final : public RunOptionsProvider {
public:
    void SetMask(MaskMode mask);
    void SetOutput(OutputMode output);
    void SetOutputFolder(std::string folder);

    RunOptions CurrentOptions() override;

private:
    std::mutex mutex_;
    RunOptions options_;
};

}  // namespace veilmark
