#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

#include "engine/error_report.h"

namespace veilmark {

// Turns added folders into their files off the window's thread: the folder add (a root and a
// pattern) and a drop (files pass through as given, folders become every file of their tree).
// Found paths arrive in order, in batches, on the window's thread through PathsFound.
class FolderFileCollector : public QObject {
    Q_OBJECT
public:
    // reporter receives the folder scan's reports on the worker thread; it must be safe to call
    // from there (the window's reporter blocks until the user has pressed OK).
    explicit FolderFileCollector(Reporter& reporter, QObject* parent = nullptr);
    ~FolderFileCollector() override;  // stops and waits

    // False when a collection is already running.
    bool StartFolder(const QString& root, const QString& pattern);
    bool StartDrop(const QStringList& droppedPaths);
    bool IsRunning() const;
    void Stop();

signals:
    void PathsFound(const QStringList& paths);
    void Finished();

private:
    struct Worker;
    Reporter* reporter_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace veilmark
