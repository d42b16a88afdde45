#pragma once

#include <QAbstractListModel>
#include <QString>

#include "filelist/path_bytes.h"

namespace veilmark {

// The work queue of the next run: one entry per path, in the order of adding, duplicates allowed.
// Each entry holds its path as the file system's bytes and shows their readable form.
// Positions given to the public operations count from 1, as the user sees them.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The role that gives an entry's path bytes (a QByteArray).
    static constexpr int kPathRole = Qt::UserRole;

    explicit FileListModel(QObject* parent = nullptr);

    void Append(const QByteArray& path);
    void AppendAll(const PathList& paths);
    int Count() const;
    QByteArray Path(int position) const;
    // The entry as the list shows it.
    QString Text(int position) const;
    void Replace(int position, const QByteArray& path);
    void Remove(int position);
    void Clear();
    // A copy of every path, in order; what a run takes at its start.
    PathList Paths() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    PathList paths_;
};

}  // namespace veilmark
