#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/error_report.h"
#include "filelist/folder_file_collector.h"
#include "qt_test_main.h"
#include "temp_tree.h"

using veilmark::FolderFileCollector;
using veilmark::test::TempTree;

namespace {

QStringList AllFound(const QSignalSpy& found) {
    QStringList paths;
    for (const QList<QVariant>& batch : found) {
        for (const QByteArray& path : batch.first().value<veilmark::PathList>()) {
            paths.append(veilmark::ReadablePath(path));
        }
    }
    return paths;
}

// Stands for the window's report box: a report waits until the box is released (as closing the
// window releases it) and then takes a moment to return, as a woken thread does.
class WaitingReporter final : public veilmark::Reporter {
public:
    void Report(const veilmark::ErrorReport&) override {
        std::unique_lock lock(mutex_);
        inReport_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lock.lock();
        inReport_ = false;
    }

    bool WaitForReport() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return inReport_; });
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool InReport() {
        const std::lock_guard lock(mutex_);
        return inReport_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inReport_ = false;
    bool released_ = false;
};

QByteArray B(const QString& path) {
    return veilmark::PathFromText(path);
}

veilmark::PathList B(const QStringList& paths) {
    veilmark::PathList bytes;
    for (const QString& path : paths) {
        bytes.append(B(path));
    }
    return bytes;
}

}  // namespace

class FolderFileCollectorTest : public QObject {
    Q_OBJECT

private:
    TempTree tree_;

    // Collects with the given start and waits for the end; the paths found, in arrival order.
    template <class Start>
    QStringList Collect(Start start, int batchSize = 1000, int* batches = nullptr) {
        veilmark::CollectingReporter reports;
        FolderFileCollector collector(reports);
        collector.SetBatchSize(batchSize);
        QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
        QSignalSpy finished(&collector, &FolderFileCollector::Finished);
        if (!start(collector)) {
            return {QStringLiteral("(refused)")};
        }
        if (!finished.wait(10000)) {
            return {QStringLiteral("(no end)")};
        }
        if (batches != nullptr) {
            *batches = static_cast<int>(found.count());
        }
        return AllFound(found);
    }

    QStringList Paths(const QStringList& relative) const {
        QStringList paths;
        for (const QString& path : relative) {
            paths.append(tree_.Path(path));
        }
        return paths;
    }

private slots:
    void initTestCase() {
        QVERIFY(tree_.IsValid());
        tree_.File("top/b.txt");
        tree_.File("top/a.txt");
        tree_.File("top/notes.doc");
        tree_.File("top/~lock.txt");    // names beginning with "~" stay out of folder adds
        tree_.File("top/.hidden.txt");  // hidden + archive, exactly: stays out
        tree_.File("top/one/c.txt");
        tree_.File("top/one/deeper/e.txt");
        tree_.File("top/two/d.txt");
        tree_.Folder("top/empty");
        tree_.File("loose/~dropped.txt");
    }

    void aFolderGivesItsTreeInLevelOrder_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("txt") << "*.txt"
                             << QStringList{"top/a.txt", "top/b.txt", "top/one/c.txt",
                                            "top/two/d.txt", "top/one/deeper/e.txt"};
        QTest::newRow("every file")
            << "*.*" << QStringList{"top/a.txt",     "top/b.txt",     "top/notes.doc",
                                    "top/one/c.txt", "top/two/d.txt", "top/one/deeper/e.txt"};
        QTest::newRow("nothing matches") << "*.pdf" << QStringList{};
    }
    void aFolderGivesItsTreeInLevelOrder() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        const QString root = tree_.Path("top");
        const QStringList found =
            Collect([&](FolderFileCollector& c) { return c.StartFolder(B(root), B(pattern)); });
        QCOMPARE(found, Paths(expected));
    }

    void batchesKeepTheOrder() {
        const QString root = tree_.Path("top");
        int batches = 0;
        const QStringList found = Collect(
            [&](FolderFileCollector& c) { return c.StartFolder(B(root), "*.*"); }, 4, &batches);
        QCOMPARE(batches, 2);
        QCOMPARE(found, Paths({"top/a.txt", "top/b.txt", "top/notes.doc", "top/one/c.txt",
                               "top/two/d.txt", "top/one/deeper/e.txt"}));
    }

    void aDropKeepsFilesAndOpensFoldersInItsOrder() {
        const QStringList dropped{tree_.Path("loose/~dropped.txt"), tree_.Path("top/two"),
                                  tree_.Path("top/.hidden.txt"), tree_.Path("top/empty"),
                                  tree_.Path("top/one")};
        const QStringList found =
            Collect([&](FolderFileCollector& c) { return c.StartDrop(B(dropped)); });
        // Dropped files come as given, "~" and hidden ones too; folders lose theirs.
        QCOMPARE(found, Paths({"loose/~dropped.txt", "top/two/d.txt", "top/.hidden.txt",
                               "top/one/c.txt", "top/one/deeper/e.txt"}));
    }

    void aFolderDroppedWithATrailingSeparatorGivesCleanPaths() {
        const QStringList found = Collect(
            [&](FolderFileCollector& c) { return c.StartDrop({B(tree_.Path("top/two") + '/')}); });
        QCOMPARE(found, Paths({"top/two/d.txt"}));
    }

    void aVanishedItemIsSkipped() {
        const QStringList dropped{tree_.Path("gone.txt"), tree_.Path("gone-folder"),
                                  tree_.Path("top/a.txt")};
        const QStringList found =
            Collect([&](FolderFileCollector& c) { return c.StartDrop(B(dropped)); });
        QCOMPARE(found, Paths({"top/a.txt"}));
    }

    void aVanishedRootFinishesQuietly() {
        veilmark::CollectingReporter reports;
        FolderFileCollector collector(reports);
        QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
        QSignalSpy finished(&collector, &FolderFileCollector::Finished);
        QVERIFY(collector.StartFolder(B(tree_.Path("no-such-folder")), "*.*"));
        QVERIFY(finished.wait(10000));
        QCOMPARE(found.count(), 0);
        QVERIFY(reports.reports.empty());
    }

    void oneCollectionAtATime() {
        veilmark::CollectingReporter reports;
        FolderFileCollector collector(reports);
        QSignalSpy finished(&collector, &FolderFileCollector::Finished);
        QVERIFY(collector.StartFolder(B(tree_.Path("top")), "*.*"));
        QVERIFY(collector.IsRunning());
        QVERIFY(!collector.StartDrop({B(tree_.Path("top/a.txt"))}));
        QVERIFY(!collector.StartFolder(B(tree_.Path("top")), "*.*"));
        QVERIFY(finished.wait(10000));
        QVERIFY(!collector.IsRunning());
        QVERIFY(collector.StartDrop({B(tree_.Path("top/a.txt"))}));
        QVERIFY(finished.wait(10000));
    }

    void nothingArrivesAfterStop() {
        veilmark::CollectingReporter reports;
        FolderFileCollector collector(reports);
        QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
        QSignalSpy finished(&collector, &FolderFileCollector::Finished);
        QVERIFY(collector.StartFolder(B(tree_.Path("top")), "*.*"));
        collector.Stop();
        QVERIFY(!collector.IsRunning());
        // Whatever the stopped worker had posted is queued before the next collection's events:
        // once that one has finished, anything of the first would have shown.
        QVERIFY(collector.StartDrop({B(tree_.Path("top/a.txt"))}));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(AllFound(found), Paths({"top/a.txt"}));
    }

    void aStopWaitsForTheReportThatWaitedForOk() {
        WaitingReporter reporter;
        FolderFileCollector collector(reporter);
        // A name longer than any file system allows: the walk reports it.
        QVERIFY(collector.StartFolder(B(tree_.Path(QString(300, 'n'))), "*.*"));
        QVERIFY(reporter.WaitForReport());
        reporter.Release();
        collector.Stop();
        // The worker is done with the reporter, which may go now.
        QVERIFY(!reporter.InReport());
    }
};

VEILMARK_QT_TEST_MAIN(FolderFileCollectorTest)
#include "folder_file_collector_test.moc"
