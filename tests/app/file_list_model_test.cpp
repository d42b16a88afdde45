/*
 * Runs FileListModel through appending, replacing, removing and clearing under
 * QAbstractItemModelTester. In fatal mode the tester stops the test on any break of the item
 * model's rules.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "filelist/file_list_model.h"

namespace veilmark {
namespace {

TEST(FileListModel, KeepsPathsInOrderThroughEveryOperation) {
    FileListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.Count(), 0);
    model.Append("/a.txt");
    model.AppendAll({"/b.txt", "/a.txt", "/c.txt"});
    model.AppendAll({});
    EXPECT_EQ(model.Paths(), (PathList{"/a.txt", "/b.txt", "/a.txt", "/c.txt"}));
    // Text, Replace and Remove count from 1, while index counts from 0: Replace(2) changes what
    // index(1) shows.
    EXPECT_EQ(model.Text(1), "/a.txt");
    EXPECT_EQ(model.Text(4), "/c.txt");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Replace(2, "/d.txt");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(1)).toString(), "/d.txt");

    model.Remove(1);
    EXPECT_EQ(model.Paths(), (PathList{"/d.txt", "/a.txt", "/c.txt"}));
    // After the first of three paths is removed, position 3 is the last one, /c.txt.
    model.Remove(3);
    EXPECT_EQ(model.Paths(), (PathList{"/d.txt", "/a.txt"}));

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Text File(s)");
    EXPECT_EQ(static_cast<const QAbstractItemModel&>(model).columnCount(), 1);
    model.Clear();
    // Clearing an empty list a second time must still leave the tester satisfied.
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
}

}  // namespace
}  // namespace veilmark
