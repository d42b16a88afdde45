#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error_report.h"
#include "engine/mask.h"
#include "run/mask_file.h"
#include "run/output_path.h"

namespace veilmark {

namespace origin {
// The origin text of a run's reports: the old program's Start button, which users quote.
inline constexpr std::string_view kStartRun = "in Maskwright2021/08/31.Form1.PushButton2_Click ";
}  // namespace origin

inline constexpr std::string_view kNoFilesAdded = "No files added.";
inline constexpr std::string_view kFolderDoesNotExist =
    "Folder does not exist. Please select another folder.";
inline constexpr std::string_view kDone = "Done.";

// What the run reads afresh at each entry (changes during a run count from the next entry).
struct RunOptions {
    MaskMode mask = MaskMode::FullMask;
    OutputMode output = OutputMode::ChosenFolder;
    std::string outputFolder;
    // Mask what the extended recogniser finds as well as what the fixed pattern lists.
    bool extended = false;
};

class RunOptionsProvider {
public:
    virtual ~RunOptionsProvider() = default;
    virtual RunOptions CurrentOptions() = 0;
    // The folder that receives the result of input; a front end may give each entry its own.
    virtual std::string OutputFolderFor(const std::string& input, const RunOptions& current) {
        (void)input;
        return current.outputFolder;
    }
};

// What a front end hears of a run. Called on the run's thread; Report and Message return only
// when the user has acknowledged them.
class RunObserver : public Reporter {
public:
    // Entry number (from 1), the entry count, and the entry's file name.
    virtual void OnProgress(int entry, int count, std::string_view fileName) = 0;
    // Between chunks of entry (from 1): the share of it done, over both passes, from 0 to 1.
    // Called on the run's thread several times a megabyte at most; it must return at once.
    virtual void OnEntryProgress(int entry, double shareDone) { (void)entry, (void)shareDone; }
    // One of kNoFilesAdded, kFolderDoesNotExist, kDone.
    virtual void OnMessage(std::string_view text) = 0;
    // A file's masked copy is complete.
    virtual void OnFileDone(std::string_view input, std::string_view output,
                            const FileCounts& counts) {
        (void)input, (void)output, (void)counts;
    }
    // The run is over (after any message); the resting state may be restored.
    virtual void OnEnd() = 0;
};

struct RunSummary {
    int filesWritten = 0;
    int filesFailed = 0;
    std::uint64_t occurrences = 0;
    std::uint64_t leftAsIs = 0;  // address-like texts the results hold in clear (FileCounts)
    bool stopped = false;
};

// The number of cores, at least 1.
int DefaultJobs();

// The anonymizing run over a snapshot of the list's paths. One run at a time per object.
class AnonymizingRun {
public:
    // Claims the run; false when one is already in progress (a second click does nothing).
    bool TryBegin();
    bool InProgress() const { return inProgress_.load(); }

    // Runs a claimed run to its end and releases the claim. Failures of an entry are reported
    // with the run's origin text and step, and the run goes on with the next entry. An entry
    // whose result would replace one that this run wrote from another input fails (step 136).
    RunSummary Execute(const std::vector<std::string>& paths, RunOptionsProvider& options,
                       RunObserver& observer);

    // How many files a run masks at a time (from 1); by default, as many as there are cores.
    // What the observer hears is the same whatever the number.
    void SetJobs(int jobs) { jobs_ = jobs < 1 ? 1 : jobs; }
    int Jobs() const { return jobs_; }

    // Asks a run to stop between chunks; it ends without a message, leaving no temporary file.
    void RequestStop() { stop_.store(true); }

private:
    std::atomic<bool> inProgress_{false};
    std::atomic<bool> stop_{false};
    int jobs_ = DefaultJobs();
};

}  // namespace veilmark
