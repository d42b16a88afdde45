/*
 * Carries out an anonymizing run. Execute checks the list and the output options, masks the
 * entries in parallel or, when that is not used or declines, one at a time, then posts a closing
 * message and releases the claim. Each piece of work is a numbered RunSteps step; a failing step
 * ends only its entry, while a stop ends the run. WrittenResults, shared by the run's entries,
 * lets step 136 fail an entry whose result this run already wrote from another input.
 */
#include "run/anonymizing_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "files/file_state.h"
#include "files/paths.h"
#include "run/file_masking.h"
#include "run/output_check.h"
#include "run/parallel_entries.h"
#include "run/run_steps.h"
#include "run/written_results.h"

namespace veilmark {
namespace {

// Releases the claim once, at the last step or on any way out that an exception takes; never
// later, when another run may have claimed it already.
class Claim {
public:
    explicit Claim(std::atomic<bool>& inProgress) : inProgress_(inProgress) {}
    ~Claim() { Release(); }
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

    // held_ turns false first, so the destructor after a release leaves inProgress_ alone even if
    // another run has set it since.
    void Release() {
        if (held_) {
            held_ = false;
            inProgress_.store(false);
        }
    }

private:
    std::atomic<bool>& inProgress_;
    bool held_ = true;
};

struct EntryResult {
    bool written = false;
    std::string output;
    FileCounts counts;
};

// One entry, steps 120 to 154; the first failing step skips the rest of the entry.
EntryResult MaskEntry(RunSteps& steps, const std::string& input, int entry, int count,
                      RunOptionsProvider& options, RunObserver& observer,
                      const std::atomic<bool>& stop, WrittenResults& written, int threads) {
    EntryResult result;
    RunOptions current;
    std::unique_ptr<FileMasking> masking;
    // The && chain runs each step only after the one before it succeeded, so result.written holds
    // only when all six succeed.
    result.written = steps.Step(120, [&] {
        observer.OnProgress(entry, count, GetFileName(input));
    }) && steps.Step(126, [&] {
        current = options.CurrentOptions();
    }) && steps.Step(current.output == OutputMode::ChosenFolder ? 128 : 132, [&] {
        result.output =
            OutputPathFor(input, current.output, options.OutputFolderFor(input, current));
    }) && steps.Step(136, [&] {
        // Nothing is deleted here: an earlier result stays until its replacement is complete.
        const OutputPlace place = LookAtOutput(input, result.output);
        EnsureOutputCanBeWritten(place, result.output);
        written.EnsureNotClaimed(place, result.output);
    }) && steps.Step(140, [&] {
        // Step 154 may use masking without a check, because it runs only after this step
        // succeeded.
        masking = std::make_unique<FileMasking>(input, kDefaultChunkUnits, &stop, observer);
        masking->SetExtended(current.extended);
        masking->SpillBeside(result.output);
        masking->SetThreads(threads);
        masking->SetShareListener(
            [&observer, entry](double share) { observer.OnEntryProgress(entry, share); });
        masking->ListAddresses();
    }) && steps.Step(154, [&] {
        result.counts = masking->WriteMaskedCopy(result.output, current.mask);
        written.Add(masking->ResultIdentity(), masking->InputIdentity(), input);
    });
    return result;
}

// Each file alone may use threads cores.
void MaskEntriesOneAtATime(const std::vector<std::string>& paths, RunOptionsProvider& options,
                           RunObserver& observer, const std::atomic<bool>& stop, RunSteps& steps,
                           WrittenResults& written, RunSummary& summary, int threads) {
    const int count = static_cast<int>(paths.size());
    for (int entry = 1; entry <= count; ++entry) {
        // A stop is checked between entries; an entry already begun ends through its masking's own
        // stop checks.
        if (stop.load()) {
            steps.MarkStopped();
        }
        if (steps.Stopped()) {
            break;
        }
        const std::string& input = paths[static_cast<std::size_t>(entry) - 1];
        const EntryResult result =
            MaskEntry(steps, input, entry, count, options, observer, stop, written, threads);
        written.AddInput(input);
        // An entry ended by a stop counts neither as written nor as failed.
        if (steps.Stopped()) {
            break;
        }
        if (result.written) {
            ++summary.filesWritten;
            summary.occurrences += result.counts.occurrences;
            summary.leftAsIs += result.counts.leftAsIs;
            steps.Step(156, [&] { observer.OnFileDone(input, result.output, result.counts); });
        } else {
            ++summary.filesFailed;
        }
    }
}

}  // namespace

int DefaultJobs() {
    // Example: 0 (unknown) gives 1, and 128 cores give 64.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 64u));
}

bool AnonymizingRun::TryBegin() {
    bool expected = false;
    // Only one caller can swap false to true, and only that caller clears stop_, so a second click
    // neither starts a run nor drops a pending stop.
    if (!inProgress_.compare_exchange_strong(expected, true)) {
        return false;
    }
    stop_.store(false);
    return true;
}

RunSummary AnonymizingRun::Execute(const std::vector<std::string>& paths,
                                   RunOptionsProvider& options, RunObserver& observer) {
    RunSteps steps(observer);
    RunSummary summary;

    // A caller that did not claim the run through TryBegin claims it here.
    if (!inProgress_.load()) {
        steps.Step(104, [&] { TryBegin(); });
    }
    // Held whether or not step 104 succeeded, so inProgress_ is false again when Execute leaves,
    // by return or by exception.
    Claim claim(inProgress_);

    std::optional<std::string_view> message;
    bool outputFolderUsable = false;
    if (paths.empty()) {
        message = kNoFilesAdded;
    } else if (!steps.Step(108, [&] {
                   const RunOptions current = options.CurrentOptions();
                   outputFolderUsable =
                       current.output == OutputMode::SourceFolder || IsFolder(current.outputFolder);
               })) {
        // Reported; without options there is nothing sound to run with.
    } else if (!outputFolderUsable) {
        message = kFolderDoesNotExist;
    } else {
        const int count = static_cast<int>(paths.size());
        WrittenResults written;
        // Example: with jobs_ 16 on 8 cores, the one-at-a-time fallback gives each file 8 threads.
        if (jobs_ <= 1 || count <= 1 ||
            !MaskEntriesInParallel(paths, jobs_, options, observer, stop_, steps, written,
                                   summary)) {
            // More threads than cores would only share them.
            MaskEntriesOneAtATime(paths, options, observer, stop_, steps, written, summary,
                                  std::min(jobs_, DefaultJobs()));
        }
        if (!steps.Stopped()) {
            message = kDone;
        }
    }

    if (message) {
        // kDone is step 168, the missing folder 170, and no files 172.
        const int number = *message == kDone ? 168 : *message == kFolderDoesNotExist ? 170 : 172;
        steps.Step(number, [&] { observer.OnMessage(*message); });
    }
    summary.stopped = steps.Stopped();
    // Released before OnEnd, so a front end restoring its resting state there can begin a new run.
    steps.Step(174, [&] { claim.Release(); });
    observer.OnEnd();
    return summary;
}

}  // namespace veilmark
