#pragma once

#include <QCursor>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <functional>

#include "filelist/path_bytes.h"

class QDropEvent;
class QMimeData;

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

    // The pointer the list shows while an entry is held. By default the picture in "drag.ico"
    // beside the executable, or the platform's move pointer when that file is missing.
    void SetDragCursor(const QCursor& cursor) { dragCursor_ = cursor; }
    const QCursor& DragCursor() const { return dragCursor_; }

    // The local files and folders a drag carries, in its order, as the bytes of their paths;
    // empty for any other data.
    static PathList DroppedPaths(const QMimeData* data);

signals:
    // Local paths dropped on the list, in the order the drag carried them; files and folders.
    void PathsDropped(const veilmark::PathList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveHeldEntryOver(const QPoint& point);
    void BringNeighbourIntoView(int row, int pointerY);
    void RemoveSelectedEntry();

    FileListModel* model_ = nullptr;
    std::function<bool()> isBusy_ = [] { return false; };
    QCursor dragCursor_;
    bool buttonDown_ = false;
    // The entry a held button moves: set when an entry is pressed, following it as it travels,
    // and invalid once that entry is removed, so that a removed entry is never touched again.
    QPersistentModelIndex heldEntry_;
};

}  // namespace veilmark
