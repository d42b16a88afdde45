/*
 * Checks files for addresses that are still unmasked and turns the results into an exit status.
 * Each command-line path is first expanded into entries, with "-" standing for standard input, in
 * the command line's order. Each entry is then checked with CheckFile. Files with occurrences get
 * a line on standard output, failures get a line on standard error, and every entry gets a record
 * in the optional report. The status is 0 when all entries are clean, 1 when some have unmasked
 * occurrences, and 2 when any folder or file failed; an interruption ends the whole check by
 * throwing RunInterrupted.
 */
#include "cli/check_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/input_entries.h"
#include "cli/interrupt.h"
#include "cli/report_log.h"
#include "cli/shown_text.h"
#include "cli/standard_input.h"
#include "files/file_descriptor.h"
#include "run/file_check.h"
#include "run/mask_file.h"

namespace veilmark::cli {
namespace {

constexpr int kClean = 0;
constexpr int kUnmasked = 1;
constexpr int kFailed = 2;
constexpr std::string_view kStandardInput = "-";
constexpr int kCheckStep = 100;  // reading the file is the check's one step

// Example: Plural(1, "file", "files") gives "1 file", and a count of 3 gives "3 files".
std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintError(std::string_view text) {
    const std::string line = "veilmark-cli: " + ShownText(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

int CheckFiles(const CommandLine& line, ReportLog* report) {
    // Each PATH in turn, so that the entries keep the command line's order.
    std::vector<std::string> entries;
    int folderFailures = 0;
    for (const std::string& path : line.paths) {
        if (path == kStandardInput) {
            entries.emplace_back(kStandardInput);
            continue;
        }
        const CollectedInputs collected = CollectInputs({path}, &Interrupted(), true);
        // Checked after each collection, so an interrupted folder walk ends the command before any
        // file is checked.
        if (Interrupted().load()) {
            throw RunInterrupted{};
        }
        folderFailures += collected.folderFailures;
        for (const InputEntry& entry : collected.entries) {
            entries.push_back(entry.path);
        }
    }

    // A folder failure makes the status 2 before any file is checked, and std::max below never
    // lowers it.
    int status = folderFailures > 0 ? kFailed : kClean;
    int unmaskedFiles = 0;
    for (const std::string& entry : entries) {
        if (Interrupted().load()) {
            throw RunInterrupted{};
        }
        ReportRecord record;
        record.input = entry;
        try {
            CheckCounts counts;
            if (entry == kStandardInput) {
                // Standard input is spooled first and then checked under the name "-".
                counts = CheckFile(SpoolStandardInput(), entry, line.mask, &Interrupted());
            } else {
                counts = CheckFile(entry, line.mask, &Interrupted());
            }
            record.format = counts.format;
            record.bytes = counts.bytes;
            record.occurrences = counts.occurrences;
            record.addresses = counts.distinct;
            record.result = counts.occurrences == 0 ? "clean" : "unmasked";
            if (counts.occurrences > 0) {
                ++unmaskedFiles;
                status = std::max(status, kUnmasked);
                std::string text =
                    ShownText(entry) + ": " +
                    Plural(counts.occurrences, "unmasked occurrence", "unmasked occurrences") +
                    " of " + Plural(counts.distinct, "address", "addresses") + "\n";
                if (line.list) {
                    for (const std::string& address : counts.addresses) {
                        text += "\t" + ShownText(address) + "\n";
                    }
                }
                std::fputs(text.c_str(), stdout);
            }
        } catch (const RunStopped&) {
            throw RunInterrupted{};
        } catch (const std::exception& e) {
            status = kFailed;
            record.result = "failed";
            record.description = e.what();
            record.step = kCheckStep;
            PrintError(e.what());
        }
        if (report != nullptr) {
            report->Add(record);
        }
    }
    // A failed flush of the per-file lines also counts as a failure.
    if (std::fflush(stdout) != 0) {
        PrintError(SystemError(errno, "cannot write standard output").what());
        status = kFailed;
    }
    // quiet suppresses only this summary; the per-file lines and errors are still printed.
    if (!line.quiet) {
        std::fprintf(stderr, "%s checked, %s with unmasked addresses\n",
                     Plural(entries.size(), "file", "files").c_str(),
                     Plural(static_cast<std::uint64_t>(unmaskedFiles), "file", "files").c_str());
    }
    return status;
}

}  // namespace veilmark::cli
