#pragma once

#include <utility>

#include "run/anonymizing_run.h"

namespace veilmark::cli {

// The command line's options, the same at every entry.
class FixedOptions final : public RunOptionsProvider {
public:
    explicit FixedOptions(RunOptions options) : options_(std::move(options)) {}
    RunOptions CurrentOptions() override { return options_; }

private:
    RunOptions options_;
};

}  // namespace veilmark::cli
