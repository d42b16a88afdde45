#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace veilmark {

// One choice of the open-file dialog: the caption it shows and the name patterns it stands for,
// separated by blanks ("*.txt*").
struct FileFilter {
    QString caption;
    QString patterns;
    bool operator==(const FileFilter&) const = default;
};

// Every box and dialog the window shows goes through here, so that tests can answer them.
// Called on the window's thread only.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A plain message: OK only, no icon, the application title.
    virtual void Message(const QString& text) = 0;
    // A question with Yes and No, no icon, the application title; true for Yes.
    virtual bool Question(const QString& text) = 0;
    // The error report box: warning icon, OK only, the given title, the report text as is.
    virtual void Report(const QString& text, const QString& title) = 0;
    // The open-file dialog with multiple selection, the first filter chosen. Empty when
    // cancelled.
    virtual QStringList OpenFiles(const QString& title, const QList<FileFilter>& filters) = 0;
    // The folder picker, starting at startFolder when it exists; "" when cancelled.
    virtual QString PickFolder(const QString& title, const QString& startFolder) = 0;
    // An input box with a proposed answer and the application title; "" when cancelled.
    virtual QString InputText(const QString& prompt, const QString& proposal) = 0;
    // Asks the desktop to show a folder in its file browser.
    virtual void OpenFolder(const QString& folder) = 0;
};

// The window's busy sign (the busy pointer). Work that fills the list or runs holds it; while it
// is held, clearing the list and removing entries do nothing.
class BusySign {
public:
    virtual ~BusySign() = default;
    virtual bool IsBusy() const = 0;
    virtual void BeginBusy() = 0;  // counted: each Begin needs its End
    virtual void EndBusy() = 0;
};

}  // namespace veilmark
