#include "filelist/folder_file_collector.h"

#include <QMetaObject>
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "files/folder_scan.h"
#include "files/paths.h"

namespace veilmark {

namespace {

constexpr int kDefaultBatchSize = 1000;
constexpr std::string_view kEveryFile = "*.*";

// What one collection shares between its worker thread and the window's thread; both hold it.
class Job final : public Reporter {
public:
    Job(QObject& receiver, Reporter& reporter) : receiver_(receiver), reporter_(reporter) {}

    // Worker side: the walk's reports go to the window's reporter until the job is halted.
    void Report(const ErrorReport& report) override { ReportTo(reporter_, report); }

    // Worker side: a report for another reporter, held back alike once the job is halted.
    void ReportTo(Reporter& target, const ErrorReport& report) {
        {
            const std::lock_guard lock(mutex_);
            if (halted_) {
                return;
            }
        }
        target.Report(report);
    }

    // Worker side: runs onWindowThread there later, unless the job is halted by then. Posting
    // under the lock keeps the receiver alive while it is posted to.
    void Post(std::function<void()> onWindowThread) {
        const std::lock_guard lock(mutex_);
        if (!halted_) {
            QMetaObject::invokeMethod(&receiver_, std::move(onWindowThread), Qt::QueuedConnection);
        }
    }

    const std::atomic<bool>* StopFlag() const { return &stop_; }
    bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

    // Window side: nothing is posted or reported after this.
    void Halt() {
        const std::lock_guard lock(mutex_);
        halted_ = true;
        stop_ = true;
    }

private:
    QObject& receiver_;
    Reporter& reporter_;
    std::mutex mutex_;
    bool halted_ = false;
    std::atomic<bool> stop_{false};
};

// A reporter that passes its reports through the job, so that a halted job shows none.
class ThroughJob final : public Reporter {
public:
    ThroughJob(Job& job, Reporter& target) : job_(job), target_(target) {}
    void Report(const ErrorReport& report) override { job_.ReportTo(target_, report); }

private:
    Job& job_;
    Reporter& target_;
};

// Gathers found paths on the worker and hands them over in batches, in order.
class PathSink {
public:
    PathSink(Job& job, std::function<void(const PathList&)> deliver, int batchSize)
        : job_(job), deliver_(std::move(deliver)), batchSize_(batchSize) {}

    void Add(QByteArray path) {
        pending_.append(std::move(path));
        if (pending_.size() >= batchSize_) {
            Flush();
        }
    }

    void Flush() {
        if (pending_.isEmpty()) {
            return;
        }
        job_.Post([deliver = deliver_, paths = std::exchange(pending_, {})] { deliver(paths); });
    }

private:
    Job& job_;
    std::function<void(const PathList&)> deliver_;
    int batchSize_;
    PathList pending_;
};

// A dropped item: a folder gives every file of its tree, anything else passes as it came. An
// item that is gone by now is skipped; a failure inside one folder skips that folder alone.
void CollectDroppedItem(const QByteArray& dropped, Job& job, PathSink& sink) {
    const std::string native = NativePath(dropped);
    unsigned attributes = 0;
    try {
        attributes = FileAttributes(native);
    } catch (const std::system_error&) {
        return;
    }
    if ((attributes & attr::kDirectory) == 0) {
        sink.Add(dropped);
        return;
    }
    try {
        for (const std::string& path :
             CollectFolderFiles(native, kEveryFile, job, job.StopFlag())) {
            sink.Add(PathFromNative(path));
        }
    } catch (...) {
        // A drop has no report of its own; what the other items bring still arrives.
    }
}

}  // namespace

struct FolderFileCollector::Worker {
    std::shared_ptr<Job> job;
    std::thread thread;
    quint64 id = 0;  // the collection that posted events belong to; stale ones are dropped
    bool running = false;
    int batchSize = kDefaultBatchSize;

    bool IsCurrent(quint64 jobId) const { return running && id == jobId; }

    // Runs body on a new thread with the job (the walk's reporter and stop flag) and a sink
    // for found paths; Finished follows the last batch.
    bool Launch(FolderFileCollector& owner, std::function<void(Job&, PathSink&)> body) {
        if (running) {
            return false;
        }
        const quint64 jobId = ++id;
        running = true;
        job = std::make_shared<Job>(owner, *owner.reporter_);
        auto deliver = [&owner, jobId](const PathList& paths) {
            if (owner.worker_->IsCurrent(jobId)) {
                emit owner.PathsFound(paths);
            }
        };
        auto finish = [&owner, jobId] {
            Worker& worker = *owner.worker_;
            if (!worker.IsCurrent(jobId)) {
                return;
            }
            worker.running = false;
            worker.thread.join();  // it has nothing left to do but return
            emit owner.Finished();
        };
        thread = std::thread([job = job, body = std::move(body), deliver = std::move(deliver),
                              finish = std::move(finish), size = batchSize] {
            PathSink sink(*job, deliver, size);
            body(*job, sink);
            sink.Flush();
            job->Post(finish);
        });
        return true;
    }

    void Stop() {
        if (!running) {
            return;
        }
        running = false;
        ++id;
        job->Halt();
        // A worker in a report returns once the reporter lets it go: the window closes its calls
        // to the worker threads before it stops the collection, which releases a waiting report
        // box. Leaving the worker behind instead would let it touch a reporter that is gone.
        thread.join();
        job.reset();
    }
};

FolderFileCollector::FolderFileCollector(Reporter& reporter, QObject* parent)
    : QObject(parent), reporter_(&reporter), worker_(std::make_unique<Worker>()) {}

FolderFileCollector::~FolderFileCollector() {
    worker_->Stop();
}

bool FolderFileCollector::StartFolder(const QByteArray& root, const QByteArray& pattern,
                                      ListingReports listing) {
    const quint64 jobId = worker_->id + 1;
    auto fail = [this, jobId](const QString& description) {
        if (worker_->IsCurrent(jobId)) {
            emit Failed(description);
        }
    };
    return worker_->Launch(*this, [root = NativePath(root), pattern = NativePath(pattern), listing,
                                   fail = std::move(fail)](Job& job, PathSink& sink) {
        try {
            std::optional<ThroughJob> listingReporter;
            std::optional<ListingFailureReport> listingReport;
            if (listing.reporter != nullptr) {
                listingReporter.emplace(job, *listing.reporter);
                listingReport.emplace(
                    ListingFailureReport{listing.origin, listing.step, *listingReporter});
            }
            for (const std::string& path :
                 CollectFolderFiles(root, pattern, job, job.StopFlag(), nullptr,
                                    listingReport ? &*listingReport : nullptr)) {
                sink.Add(PathFromNative(path));
            }
        } catch (...) {
            sink.Flush();
            job.Post([fail, description = QString::fromStdString(DescribeCurrentException())] {
                fail(description);
            });
        }
    });
}

bool FolderFileCollector::StartDrop(const PathList& droppedPaths) {
    return worker_->Launch(*this, [droppedPaths](Job& job, PathSink& sink) {
        for (const QByteArray& dropped : droppedPaths) {
            if (job.Stopped()) {
                break;
            }
            CollectDroppedItem(dropped, job, sink);
        }
    });
}

bool FolderFileCollector::IsRunning() const {
    return worker_->running;
}

void FolderFileCollector::Stop() {
    worker_->Stop();
}

void FolderFileCollector::SetBatchSize(int paths) {
    worker_->batchSize = std::max(1, paths);
}

}  // namespace veilmark
