#include "cli/console_observer.h"

#include <cstdio>

namespace veilmark::cli {

void PrintReport(std::string_view path, const ErrorReport& report) {
    std::string line = "veilmark-cli: ";
    if (!path.empty()) {
        line += path;
        line += ": ";
    }
    line += report.description;
    line += " (";
    line += report.origin;
    line += "at line ";
    line += std::to_string(report.step);
    line += ")\n";
    std::fputs(line.c_str(), stderr);
}

void FolderScanReporter::Report(const ErrorReport& report) {
    ++reports;
    PrintReport(folder_, report);
}

ConsoleObserver::ConsoleObserver(std::vector<std::string> shownPaths, bool showProgress)
    : shownPaths_(std::move(shownPaths)), showProgress_(showProgress) {}

void ConsoleObserver::ClearProgressLine() {
    if (progressShown_) {
        // Back to the line's start and erase it, so that what follows starts clean.
        std::fputs("\r\033[K", stderr);
        progressShown_ = false;
    }
}

void ConsoleObserver::Report(const ErrorReport& report) {
    ++reports_;
    ClearProgressLine();
    const bool inEntry = entry_ >= 1 && static_cast<std::size_t>(entry_) <= shownPaths_.size();
    PrintReport(inEntry ? std::string_view(shownPaths_[static_cast<std::size_t>(entry_) - 1])
                        : std::string_view(),
                report);
}

void ConsoleObserver::OnProgress(int entry, int count, std::string_view fileName) {
    entry_ = entry;
    if (!showProgress_) {
        return;
    }
    ClearProgressLine();
    std::string line = "[" + std::to_string(entry) + "/" + std::to_string(count) +
                       "] Processing: " + std::string(fileName);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    progressShown_ = true;
}

void ConsoleObserver::OnMessage(std::string_view text) {
    ClearProgressLine();
    if (text == kDone) {
        // The summary takes the place of "Done." on the command line.
        return;
    }
    refused_ = true;
    std::fprintf(stderr, "veilmark-cli: %.*s\n", static_cast<int>(text.size()), text.data());
}

void ConsoleObserver::OnEnd() {
    ClearProgressLine();
}

}  // namespace veilmark::cli
