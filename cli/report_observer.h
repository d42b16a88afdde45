#pragma once

#include <string>
#include <vector>

#include "cli/report_log.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {

// Passes what a masking run tells on to another observer and notes, entry by entry, what
// the --report record needs: the result written, or the first failure.
class ReportObserver final : public RunObserver {
public:
    ReportObserver(RunObserver& shown, const std::vector<std::string>& paths);

    void Report(const ErrorReport& report) override;
    void OnProgress(int entry, int count, std::string_view fileName) override;
    void OnEntryProgress(int entry, double shareDone) override;
    void OnMessage(std::string_view text) override;
    void OnFileDone(std::string_view input, std::string_view output,
                    const FileCounts& counts) override;
    void OnEnd() override;

    // Every entry's record, in list order; an entry the run never reached counts as failed.
    void AddRecordsTo(ReportLog& log) const;

private:
    RunObserver* shown_;
    std::vector<ReportRecord> records_;
    std::size_t entry_ = 0;  // from 1; 0 before the first entry
};

}  // namespace veilmark::cli
