/*
 * Tests the setup the program gives to real Qt boxes: WidenForTitle on message boxes and
 * PrepareOpenFilesDialog on the file dialog. Each test shows its box offscreen, waits until it is
 * exposed, then measures it or reads its child widgets. Qt's own file dialog is used rather than
 * the platform's, so its list view and type combo can be found by object name.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTest>

#include "app/qt_dialogs.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

// The width of the title text in the box's font, made bold.
int TitleWidth(const QMessageBox& box) {
    QFont font = box.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(box.windowTitle());
}

// A short message would leave the box about as narrow as "Done.", cutting its title.
TEST(MessageBoxWidth, EveryBoxHasRoomForItsWholeTitle) {
    for (const char* title : {"Veilmark", "Application Error", "A rather long title for a box"}) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(title), QStringLiteral("Done."),
                        QMessageBox::Ok);
        WidenForTitle(box);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // The box must be at least as wide as the title plus 100 pixels.
        EXPECT_GE(box.width(), TitleWidth(box) + 100) << title;
        box.close();
    }
}

// Returns the sorted names the list view shows under its current root. If the view or model is
// missing, it returns a single marker instead, so a failed wait still prints something readable.
QStringList ShownNames(QFileDialog& dialog) {
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    QStringList names;
    if (view == nullptr || model == nullptr) {
        return {QStringLiteral("(no view)")};
    }
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        names.append(view->model()->index(row, 0, root).data().toString());
    }
    names.sort();
    return names;
}

// The captions as written, and what they mean here: "*.txt*" for the text files, every file,
// also one without a dot, for "All Files (*.*)".
TEST(OpenFilesDialog, ShowsTheCaptionsAsWrittenAndMeansWhatTheySay) {
    const TempFolder folder;
    // README has no dot, and b.txt1 only begins with .txt. Together they tell the two filters
    // apart from what each would match.
    for (const char* name : {"a.txt", "b.txt1", "c.log", "README"}) {
        WriteFile(QtPath(folder, QString::fromLatin1(name)), "x");
    }
    QFileDialog dialog(nullptr, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    PrepareOpenFilesDialog(dialog,
                           {{QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt*")},
                            {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}});
    dialog.setDirectory(QtPath(folder));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);

    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(types->itemText(0), "Text Files (*.txt)");
    EXPECT_EQ(types->itemText(1), "All Files (*.*)");

    const QStringList textFiles{"a.txt", "b.txt1"};
    // QFileSystemModel fills its rows in the background, so the names are polled until they match
    // rather than read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNames(dialog) == textFiles; }))
        << ShownNames(dialog).join(' ').toStdString();
    // Choosing the second caption must show every file, README included.
    dialog.selectNameFilter(dialog.nameFilters().at(1));
    const QStringList everyFile{"README", "a.txt", "b.txt1", "c.log"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownNames(dialog) == everyFile; }))
        << ShownNames(dialog).join(' ').toStdString();
    dialog.close();
}

}  // namespace
}  // namespace veilmark::test
