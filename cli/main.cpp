// veilmark-cli: the anonymizing run for scripts and batch work.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_observer.h"
#include "cli/fixed_options.h"
#include "cli/interrupt.h"
#include "cli/standard_input.h"
#include "files/folder_scan.h"
#include "files/paths.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {
namespace {

constexpr int kAllWritten = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;

int MaskFiles(const CommandLine& line, AnonymizingRun& run) {
    // A folder stands for every file of its tree, as when it is dropped on the window's list.
    std::vector<std::string> paths;
    int folderReports = 0;
    for (const std::string& path : line.paths) {
        if (!IsFolder(path)) {
            paths.push_back(path);
            continue;
        }
        FolderScanReporter reporter(path);
        std::vector<std::string> files = CollectFolderFiles(path, "*.*", reporter, &Interrupted());
        folderReports += reporter.reports;
        paths.insert(paths.end(), files.begin(), files.end());
    }
    if (Interrupted().load()) {
        RaiseCaughtSignal();
    }

    RunOptions options;
    options.mask = line.mask;
    options.output = line.outputDir ? OutputMode::ChosenFolder : OutputMode::SourceFolder;
    options.outputFolder = line.outputDir.value_or(std::string());
    FixedOptions provider(options);
    ConsoleObserver observer(paths, ::isatty(STDERR_FILENO) == 1);

    if (!run.TryBegin()) {
        return kSomeFailed;
    }
    if (Interrupted().load()) {
        run.RequestStop();
    }
    const RunSummary summary = run.Execute(paths, provider, observer);
    if (summary.stopped) {
        RaiseCaughtSignal();
    }
    if (observer.Refused()) {
        return kBadUsage;
    }
    if (!line.quiet) {
        std::fprintf(stderr, "%d files, %llu addresses masked\n", summary.filesWritten,
                     static_cast<unsigned long long>(summary.occurrences));
    }
    const bool failed = summary.filesFailed > 0 || observer.Reports() > 0 || folderReports > 0;
    return failed ? kSomeFailed : kAllWritten;
}

int Main(const std::vector<std::string>& arguments) {
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
        case Action::ShowHelp:
            std::fputs(UsageText(), stdout);
            return std::fflush(stdout) == 0 ? kAllWritten : kSomeFailed;
        case Action::ShowVersion:
            std::printf("veilmark-cli %s\n", VEILMARK_VERSION);
            return std::fflush(stdout) == 0 ? kAllWritten : kSomeFailed;
        case Action::BadUsage:
            std::fprintf(stderr, "veilmark-cli: %s\n%s", line.error.c_str(), UsageText());
            return kBadUsage;
        case Action::MaskStandardInput:
        case Action::MaskFiles:
            break;
    }
    AnonymizingRun run;
    InstallInterruptHandlers(run);
    return line.action == Action::MaskStandardInput ? MaskStandardInput(line.mask, run)
                                                    : MaskFiles(line, run);
}

}  // namespace
}  // namespace veilmark::cli

int main(int argc, char** argv) {
    return veilmark::cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
