#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

namespace veilmark {

// The work queue of the next run: one entry per path, in the order of adding, duplicates allowed.
// Positions given to the public operations count from 1, as the user sees them.
class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit FileListModel(QObject* parent = nullptr);

    void Append(const QString& path);
    void AppendAll(const QStringList& paths);
    int Count() const;
    QString Text(int position) const;
    void Replace(int position, const QString& path);
    void Remove(int position);
    void Clear();
    // A copy of every path, in order; what a run takes at its start.
    QStringList Paths() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QStringList paths_;
};

}  // namespace veilmark
