#include "filelist/file_list_view.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

#include "filelist/file_list_model.h"

namespace veilmark {

namespace {

QCursor LoadDragCursor() {
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/drag.ico");
    QPixmap picture;
    if (QFileInfo::exists(path) && picture.load(path)) {
        return QCursor(picture);  // an icon has no hotspot of its own: its centre
    }
    return QCursor(Qt::DragMoveCursor);
}

// The list only reads the dropped paths, so it takes a copy or a link and never a move: a file
// manager that sees a move accepted may delete the originals.
bool AcceptWithoutMove(QDropEvent* event) {
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions().testFlag(action)) {
            event->setDropAction(action);
            event->accept();
            return true;
        }
    }
    event->ignore();
    return false;
}

void AcceptLocalFiles(QDragMoveEvent* event) {
    if (FileListView::DroppedPaths(event->mimeData()).isEmpty()) {
        event->ignore();  // the platform shows its refusing pointer
        return;
    }
    AcceptWithoutMove(event);
}

}  // namespace

FileListView::FileListView(QWidget* parent) : QTreeView(parent), dragCursor_(LoadDragCursor()) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    // Entries differ mostly in their file names: a long path keeps its start and its name.
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries move by holding them; no data drag ever leaves the list.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
}

void FileListView::SetFileListModel(FileListModel* model) {
    model_ = model;
    setModel(model);
}

// Read from the URI list's own bytes: decoding it through QUrl would turn a name that is not
// valid UTF-8 into text that no longer finds its file.
PathList FileListView::DroppedPaths(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    return PathsFromUriList(data->data(QStringLiteral("text/uri-list")));
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    AcceptLocalFiles(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    AcceptLocalFiles(event);
}

void FileListView::dropEvent(QDropEvent* event) {
    const PathList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty() || !AcceptWithoutMove(event)) {
        event->ignore();
        return;
    }
    emit PathsDropped(paths);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    buttonDown_ = true;
    if (!indexAt(event->position().toPoint()).isValid()) {
        // The selection stays, for a double-click there to remove it, and the entry held last
        // stays held.
        return;
    }
    QTreeView::mousePressEvent(event);  // selects the entry under the pointer
    const QModelIndexList selected =
        selectionModel() != nullptr ? selectionModel()->selectedRows() : QModelIndexList{};
    heldEntry_ =
        selected.isEmpty() ? QPersistentModelIndex() : QPersistentModelIndex(selected.first());
    viewport()->setCursor(dragCursor_);
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    // With mouse tracking on, a release that never arrived (a box opened in between) must not
    // turn hovering into moving.
    if (buttonDown_ && event->buttons() == Qt::NoButton) {
        buttonDown_ = false;
        viewport()->unsetCursor();
    }
    if (!buttonDown_) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    MoveHeldEntryOver(event->position().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    buttonDown_ = false;
    // The list's own pointer again: the arrow, or the window's busy pointer while that shows.
    viewport()->unsetCursor();
    QTreeView::mouseReleaseEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    buttonDown_ = true;  // it stands for the second press of the pair
    RemoveSelectedEntry();
    event->accept();
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        RemoveSelectedEntry();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// The held path travels with the pointer; the path it lands on takes the held path's old place.
// Entries passed over in one jump keep their places.
void FileListView::MoveHeldEntryOver(const QPoint& point) {
    const QModelIndex under = indexAt(point);
    if (model_ == nullptr || !under.isValid() || !heldEntry_.isValid()) {
        return;
    }
    const int heldPosition = heldEntry_.row() + 1;
    const int underPosition = under.row() + 1;
    const QByteArray heldPath = model_->Path(heldPosition);
    const QByteArray underPath = model_->Path(underPosition);
    if (heldPath == underPath) {
        return;
    }
    model_->Replace(heldPosition, underPath);
    model_->Replace(underPosition, heldPath);
    const QModelIndex landed = model_->index(underPosition - 1);
    selectionModel()->setCurrentIndex(
        landed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    heldEntry_ = landed;
    BringNeighbourIntoView(landed.row(), point.y());
}

// Near the list's top edge the entry above comes into view, near its bottom edge the entry
// below; the middle third of the list is a band where nothing scrolls.
void FileListView::BringNeighbourIntoView(int row, int pointerY) {
    const int height = viewport()->height();
    const int edgeZone = height / 3;
    if (pointerY < edgeZone && row > 0) {
        scrollTo(model_->index(row - 1));
    } else if (pointerY >= height - edgeZone && row + 1 < model_->Count()) {
        scrollTo(model_->index(row + 1));
    }
}

void FileListView::RemoveSelectedEntry() {
    if (model_ == nullptr || isBusy_() || model_->Count() == 0 || selectionModel() == nullptr) {
        return;
    }
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    model_->Remove(selected.first().row() + 1);
}

}  // namespace veilmark
