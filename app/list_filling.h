#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <stdexcept>

#include "app/button_origins.h"
#include "engine/error_report.h"
#include "filelist/path_bytes.h"

namespace veilmark {

class BusySign;
class Dialogs;
class FileListModel;
class FolderFileCollector;
class SettingsStore;

// Thrown by an open-file dialog whose selection does not fit its buffer of names. Qt's dialog
// has no such buffer and never throws it; a platform dialog that has one does.
class SelectionTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ways of filling the list that the window's buttons and drops start: the open-file dialog,
// a folder's files by extension, dropped files and folders, and the sample files.
class ListFilling : public QObject {
    Q_OBJECT
public:
    // buttonReporter shows "Application Error" reports, scanReporter the folder scan's reports
    // (titled with the application title). Both may be called from a worker thread (a folder of
    // an added tree that cannot be listed is the button's failure), returning once the user has
    // pressed OK.
    ListFilling(FileListModel& list, Dialogs& dialogs, SettingsStore& settings, BusySign& busy,
                Reporter& buttonReporter, Reporter& scanReporter, const QString& appFolder,
                QObject* parent = nullptr);
    ~ListFilling() override;

    void AddFiles();                   // "Add Text File(s)"
    void AddFolder();                  // "Add All Text File(s) In Folder"
    void Drop(const PathList& paths);  // files and folders dropped on the list
    void LoadSamples();                // "Load Sample/Example Files"

    // True while a folder add or a folder drop is collecting files.
    bool IsCollecting() const;
    // Stops any collection at once (the window is closing).
    void Stop();

signals:
    void CollectingFinished();

private:
    // One folder add or one drop. They run one after another, each holding the busy sign from
    // the moment it is asked for until its last path is in the list.
    struct Collection {
        bool isDrop = false;
        QByteArray root;
        QByteArray pattern;
        PathList dropped;
    };

    void Enqueue(Collection collection);
    void StartNext();
    void OnCollectionFinished();
    void OnCollectionFailed(const QString& description);

    FileListModel& list_;
    Dialogs& dialogs_;
    SettingsStore& settings_;
    BusySign& busy_;
    Reporter& buttonReporter_;
    Reporter& scanReporter_;
    QString appFolder_;
    FolderFileCollector* collector_ = nullptr;
    std::deque<Collection> waiting_;
    bool collecting_ = false;
    bool currentIsDrop_ = false;
};

}  // namespace veilmark
