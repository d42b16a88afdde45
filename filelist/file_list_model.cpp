/*
 * Keeps the run's queue of paths as a flat list model: public operations take 1-based positions
 * and subtract one for paths_ and Qt rows. Each change is wrapped in its begin/end or dataChanged
 * notification so attached views update. Display and edit roles show the readable form, and
 * kPathRole gives the raw bytes.
 */
#include "filelist/file_list_model.h"

namespace veilmark {

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

void FileListModel::Append(const QByteArray& path) {
    const int row = static_cast<int>(paths_.size());
    // Announced before the append with the old count as the new row: with 3 entries the new row is
    // 3.
    beginInsertRows({}, row, row);
    paths_.append(path);
    endInsertRows();
}

void FileListModel::AppendAll(const PathList& paths) {
    // Without this return, beginInsertRows would get last = first - 1, an invalid range.
    if (paths.isEmpty()) {
        return;
    }
    const int first = static_cast<int>(paths_.size());
    beginInsertRows({}, first, first + static_cast<int>(paths.size()) - 1);
    paths_.append(paths);
    endInsertRows();
}

int FileListModel::Count() const {
    return static_cast<int>(paths_.size());
}

QByteArray FileListModel::Path(int position) const {
    return paths_.at(position - 1);
}

QString FileListModel::Text(int position) const {
    return ReadablePath(Path(position));
}

void FileListModel::Replace(int position, const QByteArray& path) {
    paths_[position - 1] = path;
    const QModelIndex changed = index(position - 1);
    // Both roles are named because the shown text and the bytes change together.
    emit dataChanged(changed, changed, {Qt::DisplayRole, kPathRole});
}

void FileListModel::Remove(int position) {
    beginRemoveRows({}, position - 1, position - 1);
    paths_.removeAt(position - 1);
    endRemoveRows();
}

void FileListModel::Clear() {
    if (paths_.isEmpty()) {
        return;
    }
    beginResetModel();
    paths_.clear();
    endResetModel();
}

PathList FileListModel::Paths() const {
    return paths_;
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Flat list: indexes of other models, or with a parent, give no data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return ReadablePath(paths_.at(index.row()));
    }
    if (role == kPathRole) {
        return paths_.at(index.row());
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("Text File(s)");
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        // The invalid index is the list's empty area; it must accept drops for files to land on
        // the list.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace veilmark
