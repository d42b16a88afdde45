#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <string_view>

#include "engine/error_report.h"
#include "filelist/path_bytes.h"

namespace veilmark {

// Who reports a folder of an added tree that cannot be listed: the procedure that adds the
// folder, at its step, through a reporter that is safe to call from a worker thread.
struct ListingReports {
    std::string_view origin;
    int step = 0;
    Reporter* reporter = nullptr;  // none: the folder scan reports them itself
};

// Turns added folders into their files off the window's thread: the folder add (a root and a
// pattern) and a drop (files pass through as given, folders become every file of their tree).
// Found paths arrive in order, in batches, on the window's thread through PathsFound.
class FolderFileCollector : public QObject {
    Q_OBJECT
public:
    // reporter receives the folder scan's reports on the worker thread; it must be safe to call
    // from there (the window's reporter blocks until the user has pressed OK). Stop and the
    // destructor wait for a report in progress: release the reporter's waiters first.
    explicit FolderFileCollector(Reporter& reporter, QObject* parent = nullptr);
    ~FolderFileCollector() override;  // stops and waits

    // False when a collection is already running.
    bool StartFolder(const QByteArray& root, const QByteArray& pattern,
                     ListingReports listing = {});
    bool StartDrop(const PathList& droppedPaths);
    bool IsRunning() const;
    // Ends the collection at once: nothing more of it arrives, Finished included.
    void Stop();

    // Paths per PathsFound signal at most; smaller batches keep each append short.
    void SetBatchSize(int paths);

signals:
    void PathsFound(const veilmark::PathList& paths);
    // A failure that ended a folder add's collection, in the words of whatever raised it. The
    // paths found before it have arrived; Finished follows.
    void Failed(const QString& description);
    void Finished();

private:
    struct Worker;
    Reporter* reporter_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace veilmark
