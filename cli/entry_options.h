#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/input_entries.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {

// The command line's options, the same at every entry, with one difference per entry: a file
// found in a tree below a folder PATH has its result put at the same place below the output
// folder, so that the files of one tree never claim the same result.
class EntryOptions final : public RunOptionsProvider {
public:
    EntryOptions(RunOptions options, std::vector<InputEntry> entries)
        : options_(std::move(options)), entries_(std::move(entries)) {}

    RunOptions CurrentOptions() override { return options_; }
    // Creates the entry's subfolder below the output folder when it is missing.
    std::string OutputFolderFor(const std::string& input, const RunOptions& current) override;

private:
    RunOptions options_;
    std::vector<InputEntry> entries_;
    std::size_t next_ = 0;  // the run asks in list order: the entry asked about is at or after it
};

}  // namespace veilmark::cli
