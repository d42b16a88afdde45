/*
 * Drives FolderFileCollector, which walks a folder or a dropped set of items, sends the paths it
 * finds in PathsFound batches and then Finished. Each test starts a collection, waits on a
 * QSignalSpy for Finished, whose waiting runs the event loop, and compares the paths in their
 * order of arrival with paths in a tree that ListTree builds. The cases cover level order and name
 * patterns, batch size, how drops treat files and folders, vanished items, one collection at a
 * time, nothing arriving after Stop, and Stop waiting for a report that is still blocked.
 */
#include "filelist/folder_file_collector.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/error_report.h"
#include "list_paths.h"
#include "tests/support/qt_printing.h"

namespace veilmark {
namespace {

using test::ListTree;
using test::PathsOf;

// Each recorded batch's first argument is a PathList of byte paths; ReadablePath turns each into
// text, batch after batch, for comparison with QStringList.
QStringList AllFound(const QSignalSpy& found) {
    QStringList paths;
    for (const QList<QVariant>& batch : found) {
        for (const QByteArray& path : batch.first().value<PathList>()) {
            paths.append(ReadablePath(path));
        }
    }
    return paths;
}

// Stands for the window's report box: a report waits until the box is released (as closing the
// window releases it) and then takes a moment to return, as a woken thread does.
class WaitingReporter final : public Reporter {
public:
    // Marks itself in a report and wakes WaitForReport, then blocks until Release. After release
    // it sleeps 200 ms with the lock dropped, so InReport still answers true meanwhile, and only
    // then clears the flag. A Stop that returned before the worker left Report would therefore
    // find InReport true.
    void Report(const ErrorReport&) override {
        std::unique_lock lock(mutex_);
        inReport_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        lock.lock();
        inReport_ = false;
    }

    // False when no report came within 10 seconds.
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

// A tree of files and folders to collect from.
class FolderFileCollectorTest : public ::testing::Test {
protected:
    QString Path(const QString& relative) const { return tree_.Path(relative); }
    QStringList Paths(const QStringList& relative) const { return tree_.Paths(relative); }

    // Collects with the given start and waits for the end; the paths found, in arrival order.
    template <class Start>
    static QStringList Collect(Start start, int batchSize = 1000, int* batches = nullptr) {
        // Reports go to a CollectingReporter and are not checked here. The spies are made before
        // the start, so no signal is missed. A refused start or a missing end returns a marker
        // text instead of paths, so a failing EXPECT_EQ shows which went wrong.
        CollectingReporter reports;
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

    ListTree tree_;
};

struct PatternCase {
    const char* name;
    QString pattern;
    QStringList expected;
};

class FolderPatternTest : public FolderFileCollectorTest,
                          public ::testing::WithParamInterface<PatternCase> {};

// Level order: the root's files come first, then the files of each first-level folder, then deeper
// ones, so e.txt follows d.txt. The dotted hidden file under top appears for no pattern, not even
// "*.*".
TEST_P(FolderPatternTest, AFolderGivesItsTreeInLevelOrder) {
    const QString root = Path("top");
    const QStringList found = Collect([&](FolderFileCollector& c) {
        return c.StartFolder(PathFromText(root), PathFromText(GetParam().pattern));
    });
    EXPECT_EQ(found, Paths(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Patterns, FolderPatternTest,
                         ::testing::Values(PatternCase{"txt",
                                                       "*.txt",
                                                       {"top/a.txt", "top/b.txt", "top/one/c.txt",
                                                        "top/two/d.txt", "top/one/deeper/e.txt"}},
                                           PatternCase{"every_file",
                                                       "*.*",
                                                       {"top/a.txt", "top/b.txt", "top/notes.doc",
                                                        "top/one/c.txt", "top/two/d.txt",
                                                        "top/one/deeper/e.txt"}},
                                           PatternCase{"nothing_matches", "*.pdf", {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// Six files with a batch size of 4 arrive as two batches, 4 then 2, in the same order as one batch
// gives.
TEST_F(FolderFileCollectorTest, BatchesKeepTheOrder) {
    const QString root = Path("top");
    int batches = 0;
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartFolder(PathFromText(root), "*.*"); }, 4,
                &batches);
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(found, Paths({"top/a.txt", "top/b.txt", "top/notes.doc", "top/one/c.txt",
                            "top/two/d.txt", "top/one/deeper/e.txt"}));
}

TEST_F(FolderFileCollectorTest, ADropKeepsFilesAndOpensFoldersInItsOrder) {
    // Each folder is replaced by its contents at its place in the drop; the empty folder adds
    // nothing.
    const QStringList dropped{Path("loose/~dropped.txt"), Path("top/two"), Path("top/.hidden.txt"),
                              Path("top/empty"), Path("top/one")};
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartDrop(PathsOf(dropped)); });
    // Dropped files come as given, "~" and hidden ones too; folders lose theirs.
    EXPECT_EQ(found, Paths({"loose/~dropped.txt", "top/two/d.txt", "top/.hidden.txt",
                            "top/one/c.txt", "top/one/deeper/e.txt"}));
}

// The trailing separator must not give a doubled one in the paths found.
TEST_F(FolderFileCollectorTest, AFolderDroppedWithATrailingSeparatorGivesCleanPaths) {
    const QStringList found = Collect(
        [&](FolderFileCollector& c) { return c.StartDrop({PathFromText(Path("top/two") + '/')}); });
    EXPECT_EQ(found, Paths({"top/two/d.txt"}));
}

TEST_F(FolderFileCollectorTest, AVanishedItemIsSkipped) {
    const QStringList dropped{Path("gone.txt"), Path("gone-folder"), Path("top/a.txt")};
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartDrop(PathsOf(dropped)); });
    EXPECT_EQ(found, Paths({"top/a.txt"}));
}

// A missing root still ends with Finished, with no batch and no report, unlike the overlong name
// at 826, which is reported.
TEST_F(FolderFileCollectorTest, AVanishedRootFinishesQuietly) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(PathFromText(Path("no-such-folder")), "*.*"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(found.count(), 0);
    EXPECT_TRUE(reports.reports.empty());
}

// While a collection runs, both kinds of start are refused and return false; after Finished a new
// start is accepted.
TEST_F(FolderFileCollectorTest, OneCollectionAtATime) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(PathFromText(Path("top")), "*.*"));
    EXPECT_TRUE(collector.IsRunning());
    EXPECT_FALSE(collector.StartDrop({PathFromText(Path("top/a.txt"))}));
    EXPECT_FALSE(collector.StartFolder(PathFromText(Path("top")), "*.*"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(collector.IsRunning());
    ASSERT_TRUE(collector.StartDrop({PathFromText(Path("top/a.txt"))}));
    EXPECT_TRUE(finished.wait(10000));
}

TEST_F(FolderFileCollectorTest, NothingArrivesAfterStop) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(PathFromText(Path("top")), "*.*"));
    // Stop comes straight after the start, before any of the walk's results could have been
    // delivered.
    collector.Stop();
    EXPECT_FALSE(collector.IsRunning());
    // Whatever the stopped worker had posted is queued before the next collection's events:
    // once that one has finished, anything of the first would have shown.
    ASSERT_TRUE(collector.StartDrop({PathFromText(Path("top/a.txt"))}));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(AllFound(found), Paths({"top/a.txt"}));
}

// The reporter is released first, so the worker is inside the 200 ms pause within Report when Stop
// is called; Stop must not return before that pause ends, or InReport would still be true.
TEST_F(FolderFileCollectorTest, AStopWaitsForTheReportThatWaitedForOk) {
    WaitingReporter reporter;
    FolderFileCollector collector(reporter);
    // A name longer than any file system allows: the walk reports it.
    ASSERT_TRUE(collector.StartFolder(PathFromText(Path(QString(300, 'n'))), "*.*"));
    ASSERT_TRUE(reporter.WaitForReport());
    reporter.Release();
    collector.Stop();
    // The worker is done with the reporter, which may go now.
    EXPECT_FALSE(reporter.InReport());
}

}  // namespace
}  // namespace veilmark
