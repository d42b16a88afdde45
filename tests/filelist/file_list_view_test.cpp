#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "filelist/file_list_model.h"
#include "filelist/file_list_view.h"
#include "qt_test_main.h"

using veilmark::FileListModel;
using veilmark::FileListView;

namespace {

QStringList Entries(const FileListModel& model) {
    QStringList texts;
    for (int position = 1; position <= model.Count(); ++position) {
        texts.append(model.Text(position));
    }
    return texts;
}

veilmark::PathList Bytes(const QStringList& paths) {
    veilmark::PathList bytes;
    for (const QString& path : paths) {
        bytes.append(veilmark::PathFromText(path));
    }
    return bytes;
}

QList<QUrl> LocalUrls(const QStringList& paths) {
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    return urls;
}

}  // namespace

class FileListViewTest : public QObject {
    Q_OBJECT

private:
    FileListModel model_;
    FileListView view_;
    bool busy_ = false;

    void Fill(const QStringList& paths) {
        model_.Clear();
        model_.AppendAll(Bytes(paths));
    }

    QPoint RowPoint(int row) const { return view_.visualRect(model_.index(row)).center(); }
    QPoint BelowLastRow() const {
        return QPoint(10, view_.visualRect(model_.index(model_.Count() - 1)).bottom() + 20);
    }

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
    void DoubleClick(const QPoint& at) {
        Press(at);
        Release(at);
        SendMouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        Release(at);
    }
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

    // Sends a drag over the list and, when it is taken, the drop; the drop's paths or nothing.
    bool DragOver(QMimeData& data, Qt::DropActions actions, Qt::DropAction* taken = nullptr) {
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

private slots:
    void initTestCase() {
        view_.SetFileListModel(&model_);
        view_.SetBusyCheck([this] { return busy_; });
        view_.SetDragCursor(QCursor(Qt::SizeAllCursor));
        view_.resize(400, 220);
        view_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view_));
    }

    void init() {
        busy_ = false;
        model_.Clear();
        view_.scrollToTop();
    }

    void dropsOfLocalFilesArriveInOrder_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("files") << QStringList{"/data/b.log", "/data/a.txt", "/data/~c.doc"};
        QTest::newRow("a folder") << QStringList{"/data/reports"};
        QTest::newRow("files and folders") << QStringList{"/data/x.txt", "/data/reports", "/y.csv"};
        QTest::newRow("names outside ASCII") << QStringList{QStringLiteral("/дом/письмо.txt")};
    }
    void dropsOfLocalFilesArriveInOrder() {
        QFETCH(QStringList, paths);
        QSignalSpy dropped(&view_, &FileListView::PathsDropped);
        QMimeData data;
        data.setUrls(LocalUrls(paths));
        Qt::DropAction taken = Qt::IgnoreAction;
        QVERIFY(DragOver(data, Qt::CopyAction | Qt::MoveAction, &taken));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().first().value<veilmark::PathList>(), Bytes(paths));
        QCOMPARE(taken, Qt::CopyAction);  // never a move: the source keeps its files
        QCOMPARE(model_.Count(), 0);      // the window adds them, not the view
    }

    void otherDataIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("web addresses") << "web";
        QTest::newRow("no data") << "none";
        QTest::newRow("files offered for moving only") << "move-only";
    }
    void otherDataIsRefused() {
        QFETCH(QString, kind);
        QSignalSpy dropped(&view_, &FileListView::PathsDropped);
        QMimeData data;
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        if (kind == "text") {
            data.setText("/data/a.txt");
        } else if (kind == "web") {
            data.setUrls({QUrl("https://example.com/a.txt")});
        } else if (kind == "move-only") {
            data.setUrls(LocalUrls({"/data/a.txt"}));
            actions = Qt::MoveAction;
        }
        QVERIFY(!DragOver(data, actions));
        // A drop that arrives all the same is ignored too.
        QDropEvent drop(QPointF(20, 20), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view_.viewport(), &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(dropped.count(), 0);
    }

    void mixedDragKeepsOnlyLocalFiles() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/data/a.txt"), QUrl("https://example.com/b.txt"),
                      QUrl::fromLocalFile("/data/c.txt")});
        QCOMPARE(FileListView::DroppedPaths(&data),
                 (veilmark::PathList{"/data/a.txt", "/data/c.txt"}));
    }

    // The URI list's own bytes, not QUrl's text: a name that is not UTF-8 keeps its bytes.
    void dropsKeepTheBytesOfEveryName_data() {
        QTest::addColumn<QByteArray>("uriList");
        QTest::addColumn<veilmark::PathList>("expected");
        QTest::newRow("a Latin-1 name")
            << QByteArray("file:///data/caf%E9.txt\r\n") << veilmark::PathList{"/data/caf\xE9.txt"};
        QTest::newRow("UTF-8, blanks and this host")
            << QByteArray("file://localhost/data/%D0%B4%20b.txt\r\nfile:/data/c.txt")
            << veilmark::PathList{"/data/\xD0\xB4 b.txt", "/data/c.txt"};
        QTest::newRow("comments and other schemes left out")
            << QByteArray(
                   "# from a file manager\r\nhttps://example.com/a.txt\r\n"
                   "FILE:///data/%FF.txt\r\n\r\n")
            << veilmark::PathList{"/data/\xFF.txt"};
        QTest::newRow("another host") << QByteArray("file://server/share/a.txt")
                                      << veilmark::PathList{"//server/share/a.txt"};
    }
    void dropsKeepTheBytesOfEveryName() {
        QFETCH(QByteArray, uriList);
        QFETCH(veilmark::PathList, expected);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QCOMPARE(FileListView::DroppedPaths(&data), expected);
        QSignalSpy dropped(&view_, &FileListView::PathsDropped);
        QVERIFY(DragOver(data, Qt::CopyAction));
        QCOMPARE(dropped.first().first().value<veilmark::PathList>(), expected);
    }

    // Elided in the middle, two long paths that differ only in their file names look different.
    void longPathsKeepTheirFileNamesInView() {
        const QString folder = QStringLiteral("/home/someone/") + QString(150, QLatin1Char('f'));
        QList<QImage> shown;
        for (const char* name : {"/first.txt", "/other.txt"}) {
            Fill({folder + QLatin1String(name)});
            QVERIFY(view_.fontMetrics().horizontalAdvance(model_.Text(1)) >
                    view_.viewport()->width());
            shown.append(view_.viewport()->grab().toImage());
        }
        QVERIFY(shown[0] != shown[1]);
        QCOMPARE(view_.textElideMode(), Qt::ElideMiddle);
    }

    void movingAHeldEntry_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<QList<int>>("movesOver");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selected");
        const QStringList abcd{"A", "B", "C", "D"};
        QTest::newRow("slowly down to the end")
            << abcd << 0 << QList<int>{1, 2, 3} << QStringList{"B", "C", "D", "A"} << 3;
        QTest::newRow("one jump onto the last")
            << abcd << 0 << QList<int>{3} << QStringList{"D", "B", "C", "A"} << 3;
        QTest::newRow("slowly up to the top")
            << abcd << 3 << QList<int>{2, 1, 0} << QStringList{"D", "A", "B", "C"} << 0;
        QTest::newRow("down and back")
            << abcd << 1 << QList<int>{2, 1} << QStringList{"A", "B", "C", "D"} << 1;
        QTest::newRow("staying on itself")
            << abcd << 2 << QList<int>{2, 2} << QStringList{"A", "B", "C", "D"} << 2;
        QTest::newRow("equal texts exchange nothing")
            << QStringList{"A", "A", "B"} << 0 << QList<int>{1} << QStringList{"A", "A", "B"} << 0;
        QTest::newRow("past an equal text") << QStringList{"A", "A", "B"} << 0 << QList<int>{1, 2}
                                            << QStringList{"B", "A", "A"} << 2;
    }
    void movingAHeldEntry() {
        QFETCH(QStringList, entries);
        QFETCH(int, pressed);
        QFETCH(QList<int>, movesOver);
        Fill(entries);
        Press(RowPoint(pressed));
        QCOMPARE(view_.viewport()->cursor().shape(), Qt::SizeAllCursor);
        for (const int row : movesOver) {
            MoveHeld(RowPoint(row));
        }
        Release(RowPoint(movesOver.last()));
        QTEST(Entries(model_), "expected");
        QTEST(SelectedRow(), "selected");
        QCOMPARE(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void movingWithoutAHeldButtonChangesNothing() {
        Fill({"A", "B", "C"});
        Press(RowPoint(0));
        Release(RowPoint(0));
        SendMouse(QEvent::MouseMove, RowPoint(2), Qt::NoButton, Qt::NoButton);
        QCOMPARE(Entries(model_), (QStringList{"A", "B", "C"}));
    }

    void aLostReleaseDoesNotTurnHoveringIntoMoving() {
        Fill({"A", "B", "C"});
        view_.viewport()->setMouseTracking(true);  // the window follows the pointer over the list
        Press(RowPoint(0));                        // and the release goes elsewhere
        SendMouse(QEvent::MouseMove, RowPoint(2), Qt::NoButton, Qt::NoButton);
        view_.viewport()->setMouseTracking(false);
        QCOMPARE(Entries(model_), (QStringList{"A", "B", "C"}));
        QCOMPARE(view_.viewport()->cursor().shape(), Qt::ArrowCursor);
    }

    void pressOnAnEmptyPlaceMovesTheEntryHeldLast() {
        Fill({"A", "B", "C", "D"});
        Press(RowPoint(1));
        Release(RowPoint(1));
        Press(BelowLastRow());
        MoveHeld(RowPoint(3));
        Release(RowPoint(3));
        QCOMPARE(Entries(model_), (QStringList{"A", "D", "C", "B"}));
    }

    void aRemovedEntryIsNeverMovedAgain() {
        Fill({"A", "B", "C", "D"});
        Press(RowPoint(1));
        Release(RowPoint(1));
        QTest::keyClick(view_.viewport(), Qt::Key_Delete);
        QCOMPARE(Entries(model_), (QStringList{"A", "C", "D"}));
        Press(BelowLastRow());
        MoveHeld(RowPoint(0));
        MoveHeld(RowPoint(2));
        Release(RowPoint(2));
        QCOMPARE(Entries(model_), (QStringList{"A", "C", "D"}));
    }

    void aClearedListIsNeverTouchedByADrag() {
        Fill({"A", "B"});
        Press(RowPoint(0));
        model_.Clear();
        model_.AppendAll({"X", "Y"});
        MoveHeld(RowPoint(1));
        Release(RowPoint(1));
        QCOMPARE(Entries(model_), (QStringList{"X", "Y"}));
    }

    void removing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{"A", "B", "C"};
        QTest::newRow("Delete") << "Delete" << 1 << false << QStringList{"A", "C"};
        QTest::newRow("Shift+Delete") << "Shift+Delete" << 0 << false << QStringList{"B", "C"};
        QTest::newRow("Ctrl+Delete") << "Ctrl+Delete" << 2 << false << QStringList{"A", "B"};
        QTest::newRow("Delete while busy") << "Delete" << 1 << true << abc;
        QTest::newRow("Delete with none selected") << "Delete" << -1 << false << abc;
        QTest::newRow("another key") << "Backspace" << 1 << false << abc;
        QTest::newRow("double-click on an entry")
            << "double-click 2" << 0 << false << QStringList{"A", "B"};
        QTest::newRow("double-click while busy") << "double-click 2" << 0 << true << abc;
        QTest::newRow("double-click on an empty place")
            << "double-click below" << 1 << false << QStringList{"A", "C"};
    }
    void removing() {
        QFETCH(QString, action);
        QFETCH(int, selected);
        QFETCH(bool, busy);
        Fill({"A", "B", "C"});
        Select(selected);
        busy_ = busy;
        if (action.endsWith("Delete")) {
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            if (action.startsWith("Shift")) {
                modifiers = Qt::ShiftModifier;
            } else if (action.startsWith("Ctrl")) {
                modifiers = Qt::ControlModifier;
            }
            QTest::keyClick(view_.viewport(), Qt::Key_Delete, modifiers);
        } else if (action == "Backspace") {
            QTest::keyClick(view_.viewport(), Qt::Key_Backspace);
        } else if (action == "double-click below") {
            DoubleClick(BelowLastRow());
        } else {
            DoubleClick(RowPoint(action.back().digitValue()));
        }
        QTEST(Entries(model_), "expected");
    }

    void removingFromAnEmptyListDoesNothing() {
        QTest::keyClick(view_.viewport(), Qt::Key_Delete);
        DoubleClick(QPoint(20, 20));
        QCOMPARE(model_.Count(), 0);
    }

    void arrowKeysStillMoveTheSelection() {
        Fill({"A", "B", "C"});
        Select(0);
        QTest::keyClick(view_.viewport(), Qt::Key_Down);
        QCOMPARE(SelectedRow(), 1);
        QCOMPARE(model_.Count(), 3);
    }

    // The list scrolls by where the pointer is in it: the top third brings the entry above into
    // view, the bottom third the entry below, the middle never scrolls.
    void movingNearTheEdgesScrolls() {
        QStringList many;
        for (int i = 0; i < 60; ++i) {
            many.append(QStringLiteral("entry %1").arg(i, 2, 10, QLatin1Char('0')));
        }
        Fill(many);
        QScrollBar& scroll = *view_.verticalScrollBar();
        const int rowHeight = view_.visualRect(model_.index(0)).height();
        const int height = view_.viewport()->height();
        const int firstInBand = (height / 3) / rowHeight + 1;
        const int lastInBand = (height - height / 3) / rowHeight - 1;
        QVERIFY2(lastInBand > firstInBand, "the band must hold two entries");

        Press(RowPoint(firstInBand));
        MoveHeld(RowPoint(lastInBand));
        QCOMPARE(scroll.value(), 0);

        const int lastVisible = view_.indexAt(QPoint(10, height - 2)).row();
        MoveHeld(RowPoint(lastVisible));
        QVERIFY(scroll.value() > 0);
        QCOMPARE(model_.Text(lastVisible + 1),
                 QStringLiteral("entry %1").arg(firstInBand, 2, 10, QLatin1Char('0')));

        const int scrolled = scroll.value();
        const int firstVisible = view_.indexAt(QPoint(10, 1)).row();
        MoveHeld(RowPoint(firstVisible));
        QVERIFY(scroll.value() < scrolled);
        Release(RowPoint(firstVisible));
    }
};

VEILMARK_QT_TEST_MAIN(FileListViewTest)
#include "file_list_view_test.moc"
