/*
 * Prints the command line's diagnostics on standard error, each as one 'veilmark-cli: ' line whose
 * text first passes through ShownText. ConsoleObserver keeps at most one progress line open
 * without a newline and erases it before any other output. That way, reports and messages never
 * land in the middle of it. It remembers the entry last announced by OnProgress, so that later
 * reports can name that entry's path. It also counts reports and records a refused output folder,
 * which the caller uses for its exit status.
 */
#include "cli/console_observer.h"

#include <cstdio>

#include "cli/shown_text.h"

namespace veilmark::cli {

namespace {

// Writes "veilmark-cli: " and text as one line.
void PrintLine(std::string_view text) {
    const std::string line = "veilmark-cli: " + ShownText(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void PrintReport(std::string_view path, const ErrorReport& report) {
    std::string text;
    if (!path.empty()) {
        text += path;
        text += ": ";
    }
    text += report.description;
    text += " (";
    text += report.origin;
    // origin is appended with no separator before 'at line', so any spacing between the two must
    // come from origin itself.
    text += "at line ";
    text += std::to_string(report.step);
    text += ")";
    PrintLine(text);
}

void PrintDeniedFolder(std::string_view folder, const std::error_code& reason) {
    PrintLine("cannot enter folder " + std::string(folder) + ": " + reason.message());
}

void FolderScanReporter::Report(const ErrorReport& report) {
    ++reports;
    PrintReport(folder_, report);
}

ConsoleObserver::ConsoleObserver(std::vector<std::string> shownPaths,
                                 std::optional<std::string> outputFolder, bool showProgress)
    : shownPaths_(std::move(shownPaths)),
      outputFolder_(std::move(outputFolder)),
      showProgress_(showProgress) {}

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
    // entry_ is 1-based, as OnProgress gives it. With 0 (before any entry) or a number past the
    // list, the report is printed without a path.
    const bool inEntry = entry_ >= 1 && static_cast<std::size_t>(entry_) <= shownPaths_.size();
    PrintReport(inEntry ? std::string_view(shownPaths_[static_cast<std::size_t>(entry_) - 1])
                        : std::string_view(),
                report);
}

// entry_ is updated even when no progress line is shown, because Report relies on it to name the
// file.
void ConsoleObserver::OnProgress(int entry, int count, std::string_view fileName) {
    entry_ = entry;
    if (!showProgress_) {
        return;
    }
    ClearProgressLine();
    std::string line = "[" + std::to_string(entry) + "/" + std::to_string(count) +
                       "] Processing: " + ShownText(fileName);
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
    std::string shown(text);
    if (text == kFolderDoesNotExist) {
        refused_ = true;
        // A script's log should say which folder it was: "Folder does not exist: DIR. Please ...".
        if (outputFolder_ && !outputFolder_->empty()) {
            // The folder goes in just before the message's first '.', giving the 'Folder does not
            // exist: DIR.' form.
            shown.insert(shown.find('.'), ": " + *outputFolder_);
        }
    }
    PrintLine(shown);
}

void ConsoleObserver::OnEnd() {
    ClearProgressLine();
}

}  // namespace veilmark::cli
