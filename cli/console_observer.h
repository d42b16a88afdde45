#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/anonymizing_run.h"

namespace veilmark::cli {

// One report as a line on standard error:
// "veilmark-cli: <path>: <description> (<origin text>at line <step>)".
void PrintReport(std::string_view path, const ErrorReport& report);

// Prints the reports of a folder walk with the folder they came from.
class FolderScanReporter final : public Reporter {
public:
    explicit FolderScanReporter(std::string folder) : folder_(std::move(folder)) {}
    void Report(const ErrorReport& report) override;
    int reports = 0;

private:
    std::string folder_;
};

// What the command line shows of a run: reports and refusals on standard error, and a progress
// line there while it is a terminal. shownPaths names each entry as the user should read it.
class ConsoleObserver final : public RunObserver {
public:
    ConsoleObserver(std::vector<std::string> shownPaths, bool showProgress);

    void Report(const ErrorReport& report) override;
    void OnProgress(int entry, int count, std::string_view fileName) override;
    void OnMessage(std::string_view text) override;
    void OnEnd() override;

    int Reports() const { return reports_; }
    // True when the run refused to start ("No files added.", no such output folder).
    bool Refused() const { return refused_; }

private:
    void ClearProgressLine();

    std::vector<std::string> shownPaths_;
    bool showProgress_;
    bool progressShown_ = false;
    int entry_ = 0;
    int reports_ = 0;
    bool refused_ = false;
};

}  // namespace veilmark::cli
