#pragma once

#include <QPointer>
#include <QWidget>

class QFileDialog;
class QMessageBox;

#include "app/dialogs.h"

namespace veilmark {

// The boxes and dialogs of the platform, modal to the window.
class QtDialogs final : public Dialogs {
public:
    // The window the boxes belong to; until it is set they stand alone.
    void SetWindow(QWidget* window) { window_ = window; }

    void Message(const QString& text) override;
    bool Question(const QString& text) override;
    void Report(const QString& text, const QString& title) override;
    QStringList OpenFiles(const QString& title, const QList<FileFilter>& filters) override;
    QString PickFolder(const QString& title, const QString& startFolder) override;
    QString InputText(const QString& prompt, const QString& proposal) override;
    void OpenFolder(const QString& folder) override;

private:
    QPointer<QWidget> window_;
};

// Makes a message box at least as wide as its title needs, with room for the window manager's
// buttons beside it.
void WidenForTitle(QMessageBox& box);

// Sets up an open-file dialog for multiple files with the filters' own captions, whatever
// patterns they stand for.
void PrepareOpenFilesDialog(QFileDialog& dialog, const QList<FileFilter>& filters);

// A folder path as the picker hands it back: native separators, no trailing separator but a
// root's own.
QString PickedFolderPath(const QString& chosen);

}  // namespace veilmark
