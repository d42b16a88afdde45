#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "run/anonymizing_run.h"

namespace veilmark::cli {

// One report as a line on standard error:
// "veilmark-cli: <path>: <description> (<origin text>at line <step>)", control characters
// escaped, so that it is one line whatever the names hold.
void PrintReport(std::string_view path, const ErrorReport& report);

// "veilmark-cli: cannot enter folder <folder>: <reason>" on standard error.
void PrintDeniedFolder(std::string_view folder, const std::error_code& reason);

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
// line there while it is a terminal. shownPaths names each entry as the user should read it;
// outputFolder, when given, is named when it does not exist.
class ConsoleObserver final : public RunObserver {
public:
    ConsoleObserver(std::vector<std::string> shownPaths, bool showProgress)
        : ConsoleObserver(std::move(shownPaths), std::nullopt, showProgress) {}
    ConsoleObserver(std::vector<std::string> shownPaths, std::optional<std::string> outputFolder,
                    bool showProgress);

    void Report(const ErrorReport& report) override;
    void OnProgress(int entry, int count, std::string_view fileName) override;
    void OnMessage(std::string_view text) override;
    void OnEnd() override;

    int Reports() const { return reports_; }
    // True when the run refused to start for an output folder that does not exist. An empty
    // list ("No files added.") is no refusal: nothing failed.
    bool Refused() const { return refused_; }

private:
    void ClearProgressLine();

    std::vector<std::string> shownPaths_;
    std::optional<std::string> outputFolder_;
    bool showProgress_;
    bool progressShown_ = false;
    int entry_ = 0;
    int reports_ = 0;
    bool refused_ = false;
};

}  // namespace veilmark::cli
