// veilmark-cli: the anonymizing run for scripts and batch work.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_observer.h"
#include "cli/entry_options.h"
#include "cli/input_entries.h"
#include "cli/interrupt.h"
#include "cli/standard_input.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {
namespace {

constexpr int kAllWritten = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;

int MaskFiles(const CommandLine& line, AnonymizingRun& run) {
    CollectedInputs inputs = CollectInputs(line.paths, &Interrupted());
    if (Interrupted().load()) {
        RaiseCaughtSignal();
    }
    std::vector<std::string> paths;
    for (const InputEntry& entry : inputs.entries) {
        paths.push_back(entry.path);
    }

    RunOptions options;
    options.mask = line.mask;
    options.output = line.outputDir ? OutputMode::ChosenFolder : OutputMode::SourceFolder;
    options.outputFolder = line.outputDir.value_or(std::string());
    EntryOptions provider(options, std::move(inputs.entries));
    ConsoleObserver observer(paths, line.outputDir, ::isatty(STDERR_FILENO) == 1);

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
    if (!line.quiet && !paths.empty()) {
        std::fprintf(stderr, "%d files, %llu addresses masked\n", summary.filesWritten,
                     static_cast<unsigned long long>(summary.occurrences));
    }
    const bool failed =
        summary.filesFailed > 0 || observer.Reports() > 0 || inputs.folderFailures > 0;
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
    return line.action == Action::MaskStandardInput ? MaskStandardInput(line.mask)
                                                    : MaskFiles(line, run);
}

}  // namespace
}  // namespace veilmark::cli

int main(int argc, char** argv) {
    return veilmark::cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
