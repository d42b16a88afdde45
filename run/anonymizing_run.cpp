#include "run/anonymizing_run.h"

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "files/file_state.h"
#include "files/paths.h"
#include "run/file_masking.h"
#include "run/output_check.h"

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

// The run's numbered steps, where a stop request ends a step without a report of its own.
class RunSteps {
public:
    explicit RunSteps(Reporter& reporter) : procedure_(origin::kStartRun, reporter) {}

    // True when the step completed: false after a reported failure or a stop. A failure that
    // the masking reported itself is not reported again.
    template <class Action>
    bool Step(int number, Action&& action) {
        bool stoppedHere = false;
        bool reportedHere = false;
        const bool done = procedure_.Step(number, [&] {
            try {
                action();
            } catch (const RunStopped&) {
                stoppedHere = true;
            } catch (const MaskingReported&) {
                reportedHere = true;
            }
        });
        stopped_ = stopped_ || stoppedHere;
        return done && !stoppedHere && !reportedHere;
    }

    bool Stopped() const { return stopped_; }
    void MarkStopped() { stopped_ = true; }

private:
    StepProcedure procedure_;
    bool stopped_ = false;
};

// The results this run has written and the inputs it has read, by the file each one is, so that
// no entry's result takes the place of another's result or input: two inputs of one name from two
// folders meet in one output folder, and a listed earlier result is an input like any other.
class WrittenResults {
public:
    void Add(FileIdentity result, FileIdentity input, const std::string& inputPath) {
        results_[result] = Source{input, inputPath};
    }

    // An entry's input, read or not: its place is the user's, whatever became of the entry.
    void AddInput(const std::string& inputPath) {
        if (const std::optional<FileState> state = StateOfPath(inputPath)) {
            inputs_.try_emplace(state->identity, inputPath);
        }
    }

    // Throws when output is a result of this run written from another input, or the input of an
    // earlier entry. The same input listed again writes its result again.
    void EnsureNotClaimed(const std::string& input, const std::string& output) const {
        if (results_.empty() && inputs_.empty()) {
            return;
        }
        const std::optional<FileState> existing = StateOfPath(output);
        if (!existing) {
            return;
        }
        // An input that cannot be looked at fails at reading, with the system's reason.
        const std::optional<FileState> source = StateOfPath(input);
        if (!source) {
            return;
        }
        const auto written = results_.find(existing->identity);
        if (written != results_.end() && source->identity != written->second.input) {
            throw std::runtime_error("cannot write file " + output +
                                     ": the result would replace the one just written from " +
                                     written->second.path);
        }
        const auto read = inputs_.find(existing->identity);
        if (read != inputs_.end() && source->identity != existing->identity) {
            throw std::runtime_error("cannot write file " + output + ": the result would replace " +
                                     read->second + ", an input of this run");
        }
    }

private:
    struct Source {
        FileIdentity input;
        std::string path;
    };
    std::map<FileIdentity, Source> results_;
    std::map<FileIdentity, std::string> inputs_;
};

struct EntryResult {
    bool written = false;
    std::string output;
    FileCounts counts;
};

// One entry, steps 120 to 154; the first failing step skips the rest of the entry.
EntryResult MaskEntry(RunSteps& steps, const std::string& input, int entry, int count,
                      RunOptionsProvider& options, RunObserver& observer,
                      const std::atomic<bool>& stop, WrittenResults& written) {
    EntryResult result;
    RunOptions current;
    std::unique_ptr<FileMasking> masking;
    result.written = steps.Step(120, [&] {
        observer.OnProgress(entry, count, GetFileName(input));
    }) && steps.Step(126, [&] {
        current = options.CurrentOptions();
    }) && steps.Step(current.output == OutputMode::ChosenFolder ? 128 : 132, [&] {
        result.output =
            OutputPathFor(input, current.output, options.OutputFolderFor(input, current));
    }) && steps.Step(136, [&] {
        // Nothing is deleted here: an earlier result stays until its replacement is complete.
        EnsureOutputCanBeWritten(input, result.output);
        written.EnsureNotClaimed(input, result.output);
    }) && steps.Step(140, [&] {
        masking = std::make_unique<FileMasking>(input, kDefaultChunkUnits, &stop, observer);
        masking->SetExtended(current.extended);
        masking->SetShareListener(
            [&observer, entry](double share) { observer.OnEntryProgress(entry, share); });
        masking->ListAddresses();
    }) && steps.Step(154, [&] {
        result.counts = masking->WriteMaskedCopy(result.output, current.mask);
        written.Add(masking->ResultIdentity(), masking->InputIdentity(), input);
    });
    return result;
}

}  // namespace

bool AnonymizingRun::TryBegin() {
    bool expected = false;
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
        for (int entry = 1; entry <= count; ++entry) {
            if (stop_.load()) {
                steps.MarkStopped();
            }
            if (steps.Stopped()) {
                break;
            }
            const std::string& input = paths[static_cast<std::size_t>(entry) - 1];
            const EntryResult result =
                MaskEntry(steps, input, entry, count, options, observer, stop_, written);
            written.AddInput(input);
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
        if (!steps.Stopped()) {
            message = kDone;
        }
    }

    if (message) {
        const int number = *message == kDone ? 168 : *message == kFolderDoesNotExist ? 170 : 172;
        steps.Step(number, [&] { observer.OnMessage(*message); });
    }
    summary.stopped = steps.Stopped();
    steps.Step(174, [&] { claim.Release(); });
    observer.OnEnd();
    return summary;
}

}  // namespace veilmark
