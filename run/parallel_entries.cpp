#include "run/parallel_entries.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "files/file_state.h"
#include "files/paths.h"
#include "run/file_masking.h"
#include "run/output_check.h"
#include "run/thread_start.h"

namespace veilmark {
namespace {

// How many entries past the earliest unfinished one may be under way, per job: entries that are
// done wait for their turn holding only their pending copy, so a long file does not hold up
// the short ones after it.
constexpr int kEntriesAheadPerJob = 8;

// How many entries each job may have queued or under way: enough that the run's thread passes
// several results on at each wake while the jobs go on.
constexpr int kQueuedPerJob = 4;

// How long a share of the entry that the run's thread waits for may wait to be heard, and how
// long that entry may take before its end wakes the thread. Small files end well within it and
// are passed on in a batch when the queue runs low; a long file still shows its progress many
// times a second, and is passed on as soon as it ends.
constexpr std::chrono::milliseconds kQuietWait{20};

// What the run's thread and the jobs share. The run's thread sleeps on changed while it waits
// for the entry it is to pass on next, or for room in the queue, and only what it waits for
// wakes it: each wake of a thread costs more than the checks of a small file. Guarded by mutex.
struct SharedState {
    using Clock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable changed;
    int waitedOn = 0;              // the entry whose events the run's thread waits for
    Clock::time_point waitedFrom;  // since when it waits for that entry
    Clock::time_point asleepFrom;  // since when it sleeps

    bool AsleepLongOn(int entry) const {
        return waitedOn == entry && Clock::now() - asleepFrom >= kQuietWait;
    }
    bool WaitedLongOn(int entry) const {
        return waitedOn == entry && Clock::now() - waitedFrom >= kQuietWait;
    }
};

// What one entry tells while it is masked on a job's thread, kept until the run's thread passes
// it on. Guarded by the mutex of the entries.
class EntryLog final : public Reporter {
public:
    struct Event {
        ErrorReport report;
        double share = -1;  // a share of the entry done, or below 0 for a report
    };

    EntryLog(int number, SharedState& shared) : number_(number), shared_(shared) {}

    void Report(const ErrorReport& report) override {
        std::unique_lock lock(shared_.mutex);
        events_.push_back(Event{report, -1});
        Wake(lock, shared_.waitedOn == number_);
    }

    // Only the latest share counts: shares that no one has heard yet are replaced.
    void Share(double share) {
        std::unique_lock lock(shared_.mutex);
        if (!events_.empty() && events_.back().share >= 0) {
            events_.back().share = share;
        } else {
            events_.push_back(Event{{}, share});
        }
        Wake(lock, shared_.AsleepLongOn(number_));
    }

    // With the mutex held.
    bool Empty() const { return events_.empty(); }
    bool HasReport() const {
        return std::any_of(events_.begin(), events_.end(),
                           [](const Event& event) { return event.share < 0; });
    }
    std::deque<Event> Take() { return std::exchange(events_, {}); }

private:
    // The events of a later entry wait for their turn, when the run's thread finds them.
    void Wake(std::unique_lock<std::mutex>& lock, bool wanted) {
        lock.unlock();
        if (wanted) {
            shared_.changed.notify_all();
        }
    }

    int number_;
    SharedState& shared_;
    std::deque<Event> events_;
};

enum class Outcome { Working, Prepared, Failed, Stopped };

struct EntryWork {
    EntryWork(int entryNumber, const std::string& inputPath, SharedState& shared)
        : number(entryNumber), input(inputPath), log(entryNumber, shared) {}

    int number;
    const std::string& input;
    RunOptions options;
    std::string output;
    EntryLog log;
    bool announced = false;  // the observer has heard of it (step 120)
    bool heard = true;       // the observer is to hear its events
    bool maskedAgain = false;
    std::optional<FileIdentity> outputAtStart;  // the file its result replaces, if any
    int replacementsAtQueue = 0;                // results that replaced a file, as it was queued
    // Written by its job, with the mutex held, as it ends.
    Outcome outcome = Outcome::Working;
    PreparedCopy copy;
};

// Steps 118 to 136 on the run's thread, in list order: the entry's options and output. Their
// reports wait in the entry's log.
bool Prepare(EntryWork& work, RunOptionsProvider& options, const WrittenResults& written) {
    RunSteps steps(work.log);
    return steps.Step(118, [] {}) && steps.Step(126, [&] {
        work.options = options.CurrentOptions();
    }) && steps.Step(work.options.output == OutputMode::ChosenFolder ? 128 : 132, [&] {
        work.output = OutputPathFor(work.input, work.options.output,
                                    options.OutputFolderFor(work.input, work.options));
    }) && steps.Step(136, [&] {
        const OutputPlace place = LookAtOutput(work.input, work.output);
        if (place.existing) {
            work.outputAtStart = place.existing->identity;
        }
        EnsureOutputCanBeWritten(place, work.output);
        written.EnsureNotClaimed(place, work.output);
    });
}

// Steps 140 and 154 on a job's thread, but for placing the copy.
Outcome Mask(EntryWork& work, const std::atomic<bool>& stop, int threads) {
    RunSteps steps(work.log);
    std::unique_ptr<FileMasking> masking;
    const bool prepared = steps.Step(140, [&] {
        masking = std::make_unique<FileMasking>(work.input, kDefaultChunkUnits, &stop, work.log);
        masking->SetExtended(work.options.extended);
        masking->SpillBeside(work.output);
        masking->SetShareListener([&work](double share) { work.log.Share(share); });
        masking->SetThreads(threads);
        masking->ListAddresses();
    }) && steps.Step(154, [&] {
        work.copy = masking->PrepareMaskedCopy(work.output, work.options.mask);
    });
    return prepared ? Outcome::Prepared : steps.Stopped() ? Outcome::Stopped : Outcome::Failed;
}

// The threads of the jobs, taking entries in the order they are queued.
class Jobs {
public:
    // Each entry may use threadsPerEntry cores.
    Jobs(int count, int threadsPerEntry, SharedState& shared, const std::atomic<bool>& stop)
        : threadsPerEntry_(threadsPerEntry), shared_(shared), stop_(stop) {
        threads_ = StartThreads(count, [this] { Serve(); });
    }
    // Waits for the entries under way; those still queued are dropped.
    ~Jobs() {
        {
            const std::lock_guard lock(shared_.mutex);
            quit_ = true;
            queue_.clear();
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    Jobs(const Jobs&) = delete;
    Jobs& operator=(const Jobs&) = delete;

    // With the mutex held; Wake after letting it go.
    void Queue(EntryWork& work) {
        queue_.push_back(&work);
        ++busy_;
    }
    // Ahead of the queue: an entry whose turn it is.
    void QueueFirst(EntryWork& work) {
        queue_.push_front(&work);
        ++busy_;
    }
    void Wake() { ready_.notify_one(); }
    // With the mutex held. Each job has entries waiting behind the one it works on, so that it
    // goes on while the run's thread passes results on.
    bool Free() const { return busy_ < kQueuedPerJob * static_cast<int>(threads_.size()); }

private:
    void Serve() {
        std::unique_lock lock(shared_.mutex);
        for (;;) {
            ready_.wait(lock, [this] { return quit_ || !queue_.empty(); });
            if (queue_.empty()) {
                return;
            }
            EntryWork& work = *queue_.front();
            queue_.pop_front();
            lock.unlock();
            const Outcome outcome = Mask(work, stop_, threadsPerEntry_);
            lock.lock();
            work.outcome = outcome;
            --busy_;
            // The run's thread wants to hear of a queue running low, and of the end of the entry
            // it waits for, at once unless that entry was quick.
            const bool waited = work.number == shared_.waitedOn &&
                                (outcome != Outcome::Prepared || shared_.WaitedLongOn(work.number));
            if (waited || queue_.size() < threads_.size()) {
                lock.unlock();
                shared_.changed.notify_all();
                lock.lock();
            }
        }
    }

    int threadsPerEntry_;
    SharedState& shared_;
    const std::atomic<bool>& stop_;
    std::condition_variable ready_;
    std::deque<EntryWork*> queue_;
    int busy_ = 0;  // entries queued or under way
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

bool MaskEntriesInParallel(const std::vector<std::string>& paths, int jobs,
                           RunOptionsProvider& options, RunObserver& observer,
                           const std::atomic<bool>& stop, RunSteps& steps, WrittenResults& written,
                           RunSummary& summary) {
    const int count = static_cast<int>(paths.size());
    const int ahead = jobs * kEntriesAheadPerJob;
    SharedState shared;
    // Declared before the jobs, so that it outlives every job that works on its entries.
    std::vector<std::unique_ptr<EntryWork>> entries(paths.size());
    std::optional<Jobs> jobThreads;
    try {
        // The jobs share the cores: an entry masked beside others uses fewer threads.
        const int jobCount = std::min(jobs, count);
        jobThreads.emplace(jobCount, std::max(1, jobs / jobCount), shared, stop);
    } catch (const std::system_error&) {
        return false;
    }
    Jobs& threads = *jobThreads;

    int started = 0;  // entries prepared, from the first
    int front = 1;    // the earliest entry not over
    // An entry whose input may be the result of an entry under way (an earlier result listed
    // again) starts only when the entries before it are over, so that it reads that result.
    int heldUntilItsTurn = 0;
    // Results placed so far that took the place of a file.
    int replacements = 0;
    auto canStart = [&] {
        return started < count && started + 1 - front < ahead && !stop.load() && threads.Free() &&
               (heldUntilItsTurn != started + 1 || front == started + 1);
    };
    auto mayReadAResultUnderWay = [&](const std::string& input) {
        const std::optional<FileState> state = StateOfPath(input);
        if (!state) {
            return true;
        }
        for (int entry = front; entry <= started; ++entry) {
            const EntryWork* other = entries[static_cast<std::size_t>(entry) - 1].get();
            if (other != nullptr && other->outputAtStart == state->identity) {
                return true;
            }
        }
        return false;
    };
    while (front <= count) {
        // Entries start in list order, each when a job is free for it.
        for (;;) {
            {
                const std::lock_guard lock(shared.mutex);
                if (!canStart()) {
                    break;
                }
            }
            const std::string& input = paths[static_cast<std::size_t>(started)];
            if (front < started + 1 && heldUntilItsTurn != started + 1 &&
                mayReadAResultUnderWay(input)) {
                heldUntilItsTurn = started + 1;
                break;
            }
            auto& work = entries[static_cast<std::size_t>(started)];
            work = std::make_unique<EntryWork>(started + 1,
                                               paths[static_cast<std::size_t>(started)], shared);
            ++started;
            const bool prepared = Prepare(*work, options, written);
            {
                const std::lock_guard lock(shared.mutex);
                if (prepared) {
                    work->replacementsAtQueue = replacements;
                    threads.Queue(*work);
                } else {
                    work->outcome = Outcome::Failed;
                }
            }
            if (prepared) {
                threads.Wake();
            }
        }

        EntryWork* const work =
            front <= started ? entries[static_cast<std::size_t>(front) - 1].get() : nullptr;
        if (work == nullptr || !work->announced) {
            if (stop.load() || work == nullptr) {
                steps.MarkStopped();
                break;
            }
            work->announced = true;
            work->heard = steps.Step(
                120, [&] { observer.OnProgress(front, count, GetFileName(work->input)); });
        }

        std::deque<EntryLog::Event> events;
        Outcome outcome = Outcome::Working;
        {
            std::unique_lock lock(shared.mutex);
            shared.asleepFrom = SharedState::Clock::now();
            if (shared.waitedOn != front) {
                shared.waitedOn = front;
                shared.waitedFrom = shared.asleepFrom;
            }
            // A report is heard at once, a share at the end of the quiet wait at the latest: past
            // it, the job that has a share to tell wakes this thread.
            const SharedState::Clock::time_point quietEnd = shared.asleepFrom + kQuietWait;
            while (work->outcome == Outcome::Working && !canStart() && !work->log.HasReport()) {
                const bool quietOver = SharedState::Clock::now() >= quietEnd;
                if (quietOver && !work->log.Empty()) {
                    break;
                }
                if (quietOver) {
                    shared.changed.wait(lock);
                } else {
                    shared.changed.wait_until(lock, quietEnd);
                }
            }
            events = work->log.Take();
            outcome = work->outcome;
        }
        for (const EntryLog::Event& event : events) {
            if (!work->heard) {
                break;
            }
            if (event.share < 0) {
                observer.Report(event.report);
            } else {
                work->heard =
                    steps.Step(140, [&] { observer.OnEntryProgress(front, event.share); });
            }
        }
        if (outcome == Outcome::Working) {
            continue;
        }

        // A one-at-a-time run notices a stop between the chunks of the entry it is on.
        if (outcome == Outcome::Stopped || stop.load()) {
            steps.MarkStopped();
            break;
        }
        const bool copied = outcome == Outcome::Prepared && work->heard;
        // The input as the results before it left it. Only a result that took the place of a
        // file can have taken the place of this entry's input since it was queued; otherwise the
        // input is the file that its job read, and found under its name as it ended.
        std::optional<FileIdentity> input;
        if (copied && work->replacementsAtQueue == replacements) {
            input = work->copy.input;
        } else if (const std::optional<FileState> state = StateOfPath(work->input)) {
            input = state->identity;
        }
        // An entry before it has put its result in the place of this one's input: a one-at-a-time
        // run would have read that result, so this entry is masked again, now.
        if (copied && !work->maskedAgain && input && *input != work->copy.input) {
            work->maskedAgain = true;
            work->copy = {};
            {
                const std::lock_guard lock(shared.mutex);
                work->outcome = Outcome::Working;
                work->replacementsAtQueue = replacements;
                threads.QueueFirst(*work);
            }
            threads.Wake();
            continue;
        }
        // Checked again now that the results before it are in place, as a one-at-a-time run
        // checks them. A name that no file holds takes the copy without replacing anything, so
        // there is nothing to check.
        bool free = false;
        OutputPlace place;
        const bool placed = copied && steps.Step(136, [&] {
            free = work->copy.file->PlaceWhereFree();
            if (!free) {
                place.existing = StateOfPath(work->output);
                place.input = input;
                written.EnsureNotClaimed(place, work->output);
            }
        }) && steps.Step(154, [&] {
            if (!free) {
                EnsureOutputCanBeWritten(place, work->output);
                work->copy.file->Place();
                ++replacements;
            }
            written.Add(work->copy.file->State().identity, work->copy.input, work->input);
            observer.OnEntryProgress(front, 1.0);
        });
        if (placed) {
            ++summary.filesWritten;
            summary.occurrences += work->copy.counts.occurrences;
            summary.leftAsIs += work->copy.counts.leftAsIs;
            steps.Step(156,
                       [&] { observer.OnFileDone(work->input, work->output, work->copy.counts); });
        } else {
            ++summary.filesFailed;
        }
        if (input) {
            written.AddInput(work->input, *input);
        }
        entries[static_cast<std::size_t>(front) - 1].reset();
        ++front;
    }
    return true;
}

}  // namespace veilmark
