// veilmark-cli: the anonymizing run for scripts and batch work.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_files.h"
#include "cli/command_line.h"
#include "cli/console_observer.h"
#include "cli/entry_options.h"
#include "cli/input_entries.h"
#include "cli/interrupt.h"
#include "cli/report_log.h"
#include "cli/report_observer.h"
#include "cli/shown_text.h"
#include "cli/standard_input.h"
#include "files/budgeted_table_memory.h"
#include "files/memory_budget.h"
#include "files/pending_file.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {
namespace {

constexpr int kAllWritten = 0;
constexpr int kSomeFailed = 1;
constexpr int kBadUsage = 2;

void PrintError(const std::string& text) {
    const std::string line = "veilmark-cli: " + ShownText(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

// Collects the entries, runs the masking, and maps the outcome to an exit status. It throws
// RunInterrupted when a signal came during collection or the run.
int MaskFiles(const CommandLine& line, AnonymizingRun& run, ReportLog* report) {
    CollectedInputs inputs = CollectInputs(line.paths, &Interrupted());
    // A signal during the folder walk ends the command before any file is masked.
    if (Interrupted().load()) {
        throw RunInterrupted{};
    }
    std::vector<std::string> paths;
    for (const InputEntry& entry : inputs.entries) {
        paths.push_back(entry.path);
    }

    RunOptions options;
    options.mask = line.mask;
    options.output = line.outputDir ? OutputMode::ChosenFolder : OutputMode::SourceFolder;
    options.outputFolder = line.outputDir.value_or(std::string());
    options.extended = line.extended;
    EntryOptions provider(options, std::move(inputs.entries));
    // The progress line is shown only when standard error is a terminal. paths is passed by value
    // here, because the same list also goes to the run below.
    ConsoleObserver console(paths, line.outputDir, ::isatty(STDERR_FILENO) == 1);
    ReportObserver observer(console, paths);

    if (line.jobs > 0) {
        run.SetJobs(line.jobs);
    }
    if (!run.TryBegin()) {
        return kSomeFailed;
    }
    // Covers a signal that arrived after the check above: the stop is asked again once the run has
    // begun.
    if (Interrupted().load()) {
        run.RequestStop();
    }
    const RunSummary summary = run.Execute(paths, provider, observer);
    if (summary.stopped) {
        throw RunInterrupted{};
    }
    // A missing output folder gives 2, like bad usage, and returns before any report records are
    // added.
    if (console.Refused()) {
        return kBadUsage;
    }
    if (report != nullptr) {
        observer.AddRecordsTo(*report);
    }
    // No summary is printed when no file was collected.
    if (!line.quiet && !paths.empty()) {
        std::string text = std::to_string(summary.filesWritten) + " files, " +
                           std::to_string(summary.occurrences) + " addresses masked";
        // No one should be told "done" while an address stays readable without knowing it.
        if (summary.leftAsIs > 0) {
            text += "; " + std::to_string(summary.leftAsIs) +
                    (summary.leftAsIs == 1 ? " address-like text" : " address-like texts") +
                    " left as is (see --extended)";
        }
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    // Exit 1 covers failed files, any report printed during the run, and unreadable folders of a
    // tree, even when every collected file was written.
    const bool failed =
        summary.filesFailed > 0 || console.Reports() > 0 || inputs.folderFailures > 0;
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
        case Action::CheckFiles:
            break;
    }
    // The budget and the default table memory are set before the run exists. The handlers are
    // installed before any work, so a signal during the folder walk is already caught.
    SetTableMemoryBudget(line.memory);
    // Tables that belong to no output folder (standard input's) continue in TMPDIR.
    SetDefaultTableMemory(MakeBudgetedTableMemory(TemporaryFolder()));
    AnonymizingRun run;
    InstallInterruptHandlers(run);
    if (line.action == Action::MaskStandardInput) {
        // More threads than cores would only share them.
        const int jobs = line.jobs > 0 ? std::min(line.jobs, DefaultJobs()) : DefaultJobs();
        // Standard input returns its status directly: no report log is opened and no
        // RunInterrupted is caught on this path.
        return MaskStandardInput(line.mask, line.extended, jobs);
    }
    int status = kAllWritten;
    bool interrupted = false;
    {
        // The log is opened before any work, so an unusable report path is bad usage (2), and
        // nothing is checked or masked.
        std::optional<ReportLog> report;
        if (line.report) {
            try {
                report.emplace(*line.report);
            } catch (const std::exception& e) {
                PrintError(e.what());
                return kBadUsage;
            }
        }
        ReportLog* log = report ? &*report : nullptr;
        try {
            status = line.action == Action::CheckFiles ? CheckFiles(line, log)
                                                       : MaskFiles(line, run, log);
        } catch (const RunInterrupted&) {
            // The pending report file goes with the scope, before the process does.
            interrupted = true;
        }
        // Only a finished run commits its report; an interrupted one leaves the log uncommitted.
        if (report && !interrupted) {
            try {
                report->Commit();
            } catch (const std::exception& e) {
                PrintError(e.what());
                // A check's failures rank above what it found, as a masking's do.
                status = line.action == Action::CheckFiles ? kBadUsage : kSomeFailed;
            }
        }
    }
    // RaiseCaughtSignal returns when no signal was recorded, and status is returned then.
    if (interrupted) {
        RaiseCaughtSignal();
    }
    return status;
}

}  // namespace
}  // namespace veilmark::cli

int main(int argc, char** argv) {
    // argv[0] is dropped; the remaining arguments are copied into strings for parsing.
    return veilmark::cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
