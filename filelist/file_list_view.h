#pragma once

#include <QStringList>
#include <QTreeView>
#include <functional>

namespace veilmark {

class FileListModel;

// The list control: one column of paths. It takes drops of local files (emitting them for the
// window to add), moves an entry by holding it and passing over others, and removes the selected
// entry on Delete or a double-click unless the window is busy.
class FileListView : public QTreeView {
    Q_OBJECT
public:
    explicit FileListView(QWidget* parent = nullptr);

    void SetFileListModel(FileListModel* model);
    FileListModel* FileList() const { return model_; }

    // Asked before removing an entry: true while the window shows its busy pointer.
    void SetBusyCheck(std::function<bool()> isBusy) { isBusy_ = std::move(isBusy); }

signals:
    // Local paths dropped on the list, in the order the drag carried them; files and folders.
    void PathsDropped(const QStringList& paths);

private:
    FileListModel* model_ = nullptr;
    std::function<bool()> isBusy_ = [] { return false; };
};

}  // namespace veilmark
