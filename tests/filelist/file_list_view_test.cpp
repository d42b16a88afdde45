/*
 * Drives a shown file list with real Qt events, sent straight to its viewport, and checks what
 * each leaves behind: the model's entries, the selection, the pointer shape, the scroll position
 * or the PathsDropped signal. A fixture binds the view to a FileListModel, ties its busy check to
 * a field each test sets, and offers helpers that fill the model, find row centres and send
 * presses, moves, releases and drags. Parameterised suites cover drops of local files, refused
 * data, the bytes of URI lists, moving an entry by holding it, and removing entries by key or
 * double-click. A drop only emits its paths; the view never adds them to the model.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "filelist/file_list_model.h"
#include "filelist/file_list_view.h"
#include "list_paths.h"
#include "tests/support/qt_printing.h"

namespace veilmark {
namespace {

using test::PathsOf;

// Model positions run from 1 to Count inclusive, unlike the 0-based rows of model_.index, so three
// entries are read at positions 1, 2 and 3.
QStringList Entries(const FileListModel& model) {
    QStringList texts;
    for (int position = 1; position <= model.Count(); ++position) {
        texts.append(model.Text(position));
    }
    return texts;
}

// Each path becomes a file URL, in the given order, which is the form the drop tests hand to
// setUrls.
QList<QUrl> LocalUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

// A list on screen, with the window's drag pointer and a busy check the test sets.
class FileListViewTest : public ::testing::Test {
protected:
    // The busy lambda reads busy_ on every call, so a test can change it after SetUp. Waiting for
    // the window to be exposed lets visualRect, grabs and sent events meet laid-out rows; a failed
    // ASSERT here fails the test before its body runs.
    void SetUp() override {
        view_.SetFileListModel(&model_);
        view_.SetBusyCheck([this] { return busy_; });
        view_.SetDragCursor(QCursor(Qt::SizeAllCursor));
        view_.resize(400, 220);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    // Clearing first makes each call replace the list rather than add to it, so a test can show
    // one set of entries after another.
    void Fill(const QStringList& paths) {
        model_.Clear();
        model_.AppendAll(PathsOf(paths));
    }

    // The returned points are in viewport coordinates, which SendMouse expects.
    QPoint RowPoint(int row) const { return view_.visualRect(model_.index(row)).center(); }
    // A point 20 pixels under the last row's bottom edge, where no entry lies; it needs a
    // non-empty model, or index(-1) gives no rectangle.
    QPoint BelowLastRow() const {
        return QPoint(10, view_.visualRect(model_.index(model_.Count() - 1)).bottom() + 20);
    }

    // The button argument is the one that changed and held the buttons down after the event: a
    // press passes LeftButton for both, a held move NoButton with LeftButton held, a release
    // LeftButton with nothing held.
    void SendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button,
                   Qt::MouseButtons held, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, view_.viewport()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(view_.viewport(), &event);
    }
    void Press(const QPoint& at) {
        SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void MoveHeld(const QPoint& at) {
        SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }
    void Release(const QPoint& at) {
        SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Sends the same sequence a real double-click makes: press, release, the double-click event,
    // release.
    void DoubleClick(const QPoint& at) {
        Press(at);
        Release(at);
        SendMouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(at);
    }
    // Passing -1 leaves nothing selected; ClearAndSelect makes the row both current and the only
    // selected one.
    void Select(int row) {
        view_.selectionModel()->clearSelection();
        if (row >= 0) {
            view_.selectionModel()->setCurrentIndex(model_.index(row),
                                                    QItemSelectionModel::ClearAndSelect);
        }
    }
    int SelectedRow() const {
        const QModelIndexList rows = view_.selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    // Sends a drag over the list and, when it is taken, the drop; whether the drop was taken.
    bool DragOver(QMimeData& data, Qt::DropActions actions, Qt::DropAction* taken = nullptr) {
        // The drop is only sent after the enter and move events at (20, 20) are both accepted,
        // since Qt sends a drop only after an accepted move; a refusal returns false with no drop.
        // taken receives the action the view set on the drop.
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &move);
        if (!enter.isAccepted() || !move.isAccepted()) {
            return false;
        }
        QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &drop);
        if (taken != nullptr) {
            *taken = drop.dropAction();
        }
        return drop.isAccepted();
    }

    FileListModel model_;
    FileListView view_;
    bool busy_ = false;
};

// The case's name becomes the suffix of the test's name, so gtest needs it to hold only letters,
// digits and underscores.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& row) {
    return row.param.name;
}

struct LocalDropCase {
    const char* name;
    QStringList paths;
};

class LocalDropTest : public FileListViewTest,
                      public ::testing::WithParamInterface<LocalDropCase> {};

TEST_P(LocalDropTest, DropsOfLocalFilesArriveInOrder) {
    const QStringList& paths = GetParam().paths;
    // The spy is made before the drop, so the one emission is recorded.
    QSignalSpy dropped(&view_, &FileListView::PathsDropped);
    QMimeData data;
    data.setUrls(LocalUrls(paths));
    Qt::DropAction taken = Qt::IgnoreAction;
    ASSERT_TRUE(DragOver(data, Qt::CopyAction | Qt::MoveAction, &taken));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.first().first().value<PathList>(), PathsOf(paths));
    EXPECT_EQ(taken, Qt::CopyAction);  // never a move: the source keeps its files
    EXPECT_EQ(model_.Count(), 0);      // the window adds them, not the view
}

INSTANTIATE_TEST_SUITE_P(
    Drops, LocalDropTest,
    ::testing::Values(LocalDropCase{"files", {"/data/b.log", "/data/a.txt", "/data/~c.doc"}},
                      LocalDropCase{"a_folder", {"/data/reports"}},
                      LocalDropCase{"files_and_folders",
                                    {"/data/x.txt", "/data/reports", "/y.csv"}},
                      LocalDropCase{"names_outside_ASCII", {QStringLiteral("/дом/письмо.txt")}}),
    CaseName<LocalDropCase>);

// Kinds of drag the list must refuse: text that looks like a path, URLs that are not local files,
// no data at all, and local files offered for a move only.
enum class OtherData { Text, WebAddresses, None, FilesForMovingOnly };

struct OtherDataCase {
    const char* name;
    OtherData kind;
};

class OtherDataTest : public FileListViewTest,
                      public ::testing::WithParamInterface<OtherDataCase> {};

TEST_P(OtherDataTest, IsRefused) {
    QSignalSpy dropped(&view_, &FileListView::PathsDropped);
    QMimeData data;
    // Copy and move stay on offer for every kind except FilesForMovingOnly, which narrows them to
    // a move.
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    switch (GetParam().kind) {
        case OtherData::Text:
            data.setText("/data/a.txt");
            break;
        case OtherData::WebAddresses:
            data.setUrls({QUrl("https://example.com/a.txt")});
            break;
        case OtherData::None:
            break;
        case OtherData::FilesForMovingOnly:
            data.setUrls(LocalUrls({"/data/a.txt"}));
            actions = Qt::MoveAction;
            break;
    }
    EXPECT_FALSE(DragOver(data, actions));
    // A drop that arrives all the same is ignored too.
    QDropEvent drop(QPointF(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view_.viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(dropped.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drops, OtherDataTest,
                         ::testing::Values(OtherDataCase{"text", OtherData::Text},
                                           OtherDataCase{"web_addresses", OtherData::WebAddresses},
                                           OtherDataCase{"no_data", OtherData::None},
                                           OtherDataCase{"files_offered_for_moving_only",
                                                         OtherData::FilesForMovingOnly}),
                         CaseName<OtherDataCase>);

// DroppedPaths is static and needs no view. Of three URLs it keeps the two local files in their
// order and drops the https one between them.
TEST(FileListViewDrops, AMixedDragKeepsOnlyLocalFiles) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/data/a.txt"), QUrl("https://example.com/b.txt"),
                  QUrl::fromLocalFile("/data/c.txt")});
    EXPECT_EQ(FileListView::DroppedPaths(&data), (PathList{"/data/a.txt", "/data/c.txt"}));
}

struct UriListCase {
    const char* name;
    QByteArray uriList;
    PathList expected;
};

// The URI list's own bytes, not QUrl's text: a name that is not UTF-8 keeps its bytes.
class UriListTest : public FileListViewTest, public ::testing::WithParamInterface<UriListCase> {};

// The static DroppedPaths and a real drop offering a copy alone must both give the same paths.
TEST_P(UriListTest, DropsKeepTheBytesOfEveryName) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), GetParam().uriList);
    EXPECT_EQ(FileListView::DroppedPaths(&data), GetParam().expected);
    QSignalSpy dropped(&view_, &FileListView::PathsDropped);
    ASSERT_TRUE(DragOver(data, Qt::CopyAction));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.first().first().value<PathList>(), GetParam().expected);
}

// Percent escapes become raw bytes: %E9 stays the one byte 0xE9, %20 a blank. The localhost host
// disappears and the single-slash "file:/data/c.txt" is read even without a closing line break.
// Lines starting with "#", the https line and empty lines are left out, while the upper-case
// "FILE" scheme is still taken. Another host stays as a leading "//server".
INSTANTIATE_TEST_SUITE_P(
    Drops, UriListTest,
    ::testing::Values(
        UriListCase{"a_Latin_1_name", "file:///data/caf%E9.txt\r\n", {"/data/caf\xE9.txt"}},
        UriListCase{"UTF_8_blanks_and_this_host",
                    "file://localhost/data/%D0%B4%20b.txt\r\nfile:/data/c.txt",
                    {"/data/\xD0\xB4 b.txt", "/data/c.txt"}},
        UriListCase{"comments_and_other_schemes_left_out",
                    "# from a file manager\r\nhttps://example.com/a.txt\r\n"
                    "FILE:///data/%FF.txt\r\n\r\n",
                    {"/data/\xFF.txt"}},
        UriListCase{"another_host", "file://server/share/a.txt", {"//server/share/a.txt"}}),
    CaseName<UriListCase>);

// Elided in the middle, two long paths that differ only in their file names look different.
TEST_F(FileListViewTest, LongPathsKeepTheirFileNamesInView) {
    // The 150-character folder makes the text wider than the 400-pixel view, as the check at 408
    // confirms. The two paths differ only in their last part, so the grabbed images can only
    // differ if that end stays visible.
    const QString folder = QStringLiteral("/home/someone/") + QString(150, QLatin1Char('f'));
    QList<QImage> shown;
    for (const char* name : {"/first.txt", "/other.txt"}) {
        Fill({folder + QLatin1String(name)});
        EXPECT_GT(view_.fontMetrics().horizontalAdvance(model_.Text(1)), view_.viewport()->width());
        shown.append(view_.viewport()->grab().toImage());
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(view_.textElideMode(), Qt::ElideMiddle);
}

// pressed is the row first pressed; movesOver the rows the held pointer passes, in order, the last
// also taking the release; expected the entries afterwards; selected the row selected at the end.
struct HeldMoveCase {
    const char* name;
    QStringList entries;
    int pressed;
    QList<int> movesOver;
    QStringList expected;
    int selected;
};

class HeldMoveTest : public FileListViewTest, public ::testing::WithParamInterface<HeldMoveCase> {};

// Pressing shows the drag pointer set in SetUp; after the release the arrow must be back.
TEST_P(HeldMoveTest, MovesTheHeldEntry) {
    const HeldMoveCase& c = GetParam();
    Fill(c.entries);
    Press(RowPoint(c.pressed));
    EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::SizeAllCursor);
    for (const int row : c.movesOver) {
        MoveHeld(RowPoint(row));
    }
    Release(RowPoint(c.movesOver.last()));
    EXPECT_EQ(Entries(model_), c.expected);
    EXPECT_EQ(SelectedRow(), c.selected);
    EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
}

const QStringList kAbcd{"A", "B", "C", "D"};

// Each move exchanges the held entry with the one under the pointer: A B C D held at A over 1, 2,
// 3 becomes B A C D, B C A D, B C D A. A jump from 0 to 3 exchanges only A and D, giving D B C A.
// Over an equal text the held entry stays put, so in A A B the move over 1 changes nothing and the
// move over 2 exchanges rows 0 and 2, giving B A A with row 2 selected.
INSTANTIATE_TEST_SUITE_P(
    Moves, HeldMoveTest,
    ::testing::Values(
        HeldMoveCase{"slowly_down_to_the_end", kAbcd, 0, {1, 2, 3}, {"B", "C", "D", "A"}, 3},
        HeldMoveCase{"one_jump_onto_the_last", kAbcd, 0, {3}, {"D", "B", "C", "A"}, 3},
        HeldMoveCase{"slowly_up_to_the_top", kAbcd, 3, {2, 1, 0}, {"D", "A", "B", "C"}, 0},
        HeldMoveCase{"down_and_back", kAbcd, 1, {2, 1}, {"A", "B", "C", "D"}, 1},
        HeldMoveCase{"staying_on_itself", kAbcd, 2, {2, 2}, {"A", "B", "C", "D"}, 2},
        HeldMoveCase{"equal_texts_exchange_nothing", {"A", "A", "B"}, 0, {1}, {"A", "A", "B"}, 0},
        HeldMoveCase{"past_an_equal_text", {"A", "A", "B"}, 0, {1, 2}, {"B", "A", "A"}, 2}),
    CaseName<HeldMoveCase>);

// The move after the release reports no button held, so it is hovering, not dragging.
TEST_F(FileListViewTest, MovingWithoutAHeldButtonChangesNothing) {
    Fill({"A", "B", "C"});
    Press(RowPoint(0));
    Release(RowPoint(0));
    SendMouse(QEvent::MouseMove, RowPoint(2), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(Entries(model_), (QStringList{"A", "B", "C"}));
}

TEST_F(FileListViewTest, ALostReleaseDoesNotTurnHoveringIntoMoving) {
    Fill({"A", "B", "C"});
    view_.viewport()->setMouseTracking(true);  // the window follows the pointer over the list
    Press(RowPoint(0));                        // and the release goes elsewhere
    // The move says no button is held although no release came; the list must then neither move an
    // entry nor keep the drag pointer.
    SendMouse(QEvent::MouseMove, RowPoint(2), Qt::NoButton, Qt::NoButton);
    view_.viewport()->setMouseTracking(false);
    EXPECT_EQ(Entries(model_), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
}

// Pressing and releasing B makes it the entry held last; a press below the last row, on no entry,
// picks B up again and the move over row 3 exchanges it with D.
TEST_F(FileListViewTest, PressOnAnEmptyPlaceMovesTheEntryHeldLast) {
    Fill({"A", "B", "C", "D"});
    Press(RowPoint(1));
    Release(RowPoint(1));
    Press(BelowLastRow());
    MoveHeld(RowPoint(3));
    Release(RowPoint(3));
    EXPECT_EQ(Entries(model_), (QStringList{"A", "D", "C", "B"}));
}

// Once B is deleted, a press on an empty place must not pick it up again, so neither move changes
// the list.
TEST_F(FileListViewTest, ARemovedEntryIsNeverMovedAgain) {
    Fill({"A", "B", "C", "D"});
    Press(RowPoint(1));
    Release(RowPoint(1));
    QTest::keyClick(view_.viewport(), Qt::Key_Delete);
    EXPECT_EQ(Entries(model_), (QStringList{"A", "C", "D"}));
    Press(BelowLastRow());
    MoveHeld(RowPoint(0));
    MoveHeld(RowPoint(2));
    Release(RowPoint(2));
    EXPECT_EQ(Entries(model_), (QStringList{"A", "C", "D"}));
}

// The list is cleared and refilled while A is held; the drag must not carry over to X or Y.
TEST_F(FileListViewTest, AClearedListIsNeverTouchedByADrag) {
    Fill({"A", "B"});
    Press(RowPoint(0));
    model_.Clear();
    model_.AppendAll({"X", "Y"});
    MoveHeld(RowPoint(1));
    Release(RowPoint(1));
    EXPECT_EQ(Entries(model_), (QStringList{"X", "Y"}));
}

// The ways a test tries to remove an entry; Backspace is a key expected to remove nothing.
enum class RemoveAction {
    Delete,
    ShiftDelete,
    CtrlDelete,
    Backspace,
    DoubleClickRow2,
    DoubleClickBelow
};

struct RemovingCase {
    const char* name;
    RemoveAction action;
    int selected;
    bool busy;
    QStringList expected;
};

class RemovingTest : public FileListViewTest, public ::testing::WithParamInterface<RemovingCase> {};

TEST_P(RemovingTest, RemovesTheChosenEntryUnlessBusy) {
    const RemovingCase& c = GetParam();
    Fill({"A", "B", "C"});
    Select(c.selected);
    busy_ = c.busy;
    switch (c.action) {
        case RemoveAction::Delete:
            QTest::keyClick(view_.viewport(), Qt::Key_Delete);
            break;
        case RemoveAction::ShiftDelete:
            QTest::keyClick(view_.viewport(), Qt::Key_Delete, Qt::ShiftModifier);
            break;
        case RemoveAction::CtrlDelete:
            QTest::keyClick(view_.viewport(), Qt::Key_Delete, Qt::ControlModifier);
            break;
        case RemoveAction::Backspace:
            QTest::keyClick(view_.viewport(), Qt::Key_Backspace);
            break;
        case RemoveAction::DoubleClickRow2:
            DoubleClick(RowPoint(2));
            break;
        case RemoveAction::DoubleClickBelow:
            DoubleClick(BelowLastRow());
            break;
    }
    EXPECT_EQ(Entries(model_), c.expected);
}

const QStringList kAbc{"A", "B", "C"};

// Delete removes the selected row with or without Shift or Ctrl. A double-click on an entry
// removes that entry whatever is selected (row 0 selected, row 2 removed), while one on an empty
// place removes the selected entry. Being busy, no selection or another key leaves all three.
INSTANTIATE_TEST_SUITE_P(
    Removing, RemovingTest,
    ::testing::Values(
        RemovingCase{"Delete", RemoveAction::Delete, 1, false, {"A", "C"}},
        RemovingCase{"Shift_Delete", RemoveAction::ShiftDelete, 0, false, {"B", "C"}},
        RemovingCase{"Ctrl_Delete", RemoveAction::CtrlDelete, 2, false, {"A", "B"}},
        RemovingCase{"Delete_while_busy", RemoveAction::Delete, 1, true, kAbc},
        RemovingCase{"Delete_with_none_selected", RemoveAction::Delete, -1, false, kAbc},
        RemovingCase{"another_key", RemoveAction::Backspace, 1, false, kAbc},
        RemovingCase{
            "double_click_on_an_entry", RemoveAction::DoubleClickRow2, 0, false, {"A", "B"}},
        RemovingCase{"double_click_while_busy", RemoveAction::DoubleClickRow2, 0, true, kAbc},
        RemovingCase{"double_click_on_an_empty_place",
                     RemoveAction::DoubleClickBelow,
                     1,
                     false,
                     {"A", "C"}}),
    CaseName<RemovingCase>);

// With no entries, neither Delete nor a double-click at (20, 20), where no row lies, may remove
// anything.
TEST_F(FileListViewTest, RemovingFromAnEmptyListDoesNothing) {
    QTest::keyClick(view_.viewport(), Qt::Key_Delete);
    DoubleClick(QPoint(20, 20));
    EXPECT_EQ(model_.Count(), 0);
}

// Other keys keep the list's usual handling: Down moves the selection from row 0 to 1 and removes
// nothing.
TEST_F(FileListViewTest, ArrowKeysStillMoveTheSelection) {
    Fill({"A", "B", "C"});
    Select(0);
    QTest::keyClick(view_.viewport(), Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(model_.Count(), 3);
}

// The list scrolls by where the pointer is in it: the top third brings the entry above into
// view, the bottom third the entry below, the middle never scrolls.
TEST_F(FileListViewTest, MovingNearTheEdgesScrolls) {
    QStringList many;
    for (int i = 0; i < 60; ++i) {
        many.append(QStringLiteral("entry %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    Fill(many);
    QScrollBar& scroll = *view_.verticalScrollBar();
    const int rowHeight = view_.visualRect(model_.index(0)).height();
    const int height = view_.viewport()->height();
    // The band holds rows lying wholly in the middle third. With a 200-pixel view and 20-pixel
    // rows: 200 / 3 = 66, 66 / 20 = 3, plus 1 gives row 4 (pixels 80 to 100); 200 - 66 = 134, 134
    // / 20 = 6, minus 1 gives row 5 (100 to 120). The plus and minus keep a row cut by a boundary
    // out of the band.
    const int firstInBand = (height / 3) / rowHeight + 1;
    const int lastInBand = (height - height / 3) / rowHeight - 1;
    ASSERT_GT(lastInBand, firstInBand) << "the band must hold two entries";

    // A move inside the middle band must leave the scroll at 0.
    Press(RowPoint(firstInBand));
    MoveHeld(RowPoint(lastInBand));
    EXPECT_EQ(scroll.value(), 0);

    // The row under the view's last two pixels lies in the bottom third, so moving there must
    // scroll. The held entry, named after firstInBand, is then expected one row past lastVisible.
    const int lastVisible = view_.indexAt(QPoint(10, height - 2)).row();
    MoveHeld(RowPoint(lastVisible));
    EXPECT_GT(scroll.value(), 0);
    EXPECT_EQ(model_.Text(lastVisible + 1),
              QStringLiteral("entry %1").arg(firstInBand, 2, 10, QLatin1Char('0')));

    // Moving onto the first visible row, in the top third, must scroll back up; the release ends
    // the drag.
    const int scrolled = scroll.value();
    const int firstVisible = view_.indexAt(QPoint(10, 1)).row();
    MoveHeld(RowPoint(firstVisible));
    EXPECT_LT(scroll.value(), scrolled);
    Release(RowPoint(firstVisible));
}

}  // namespace
}  // namespace veilmark
