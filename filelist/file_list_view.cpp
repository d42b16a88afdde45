#include "filelist/file_list_view.h"

#include "filelist/file_list_model.h"

namespace veilmark {

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAcceptDrops(true);
}

void FileListView::SetFileListModel(FileListModel* model) {
    model_ = model;
    setModel(model);
}

}  // namespace veilmark
