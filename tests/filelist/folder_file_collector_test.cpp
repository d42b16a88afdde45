#include "filelist/folder_file_collector.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/error_report.h"
#include "tests/support/qt_printing.h"
#include "tests/support/qt_temp_folder.h"

namespace veilmark {
namespace {

using test::QtPath;
using test::TempFolder;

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
    return PathFromText(path);
}

PathList B(const QStringList& paths) {
    PathList bytes;
    for (const QString& path : paths) {
        bytes.append(B(path));
    }
    return bytes;
}

// A tree of files and folders to collect from.
class FolderFileCollectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file :
             {"top/b.txt", "top/a.txt", "top/notes.doc",
              "top/~lock.txt",    // names beginning with "~" stay out of folder adds
              "top/.hidden.txt",  // hidden + archive, exactly: stays out
              "top/one/c.txt", "top/one/deeper/e.txt", "top/two/d.txt", "loose/~dropped.txt"}) {
            tree_.WriteFile(file, "text\n");
        }
        tree_.MakeFolder("top/empty");
    }

    QString Path(const QString& relative) const { return QtPath(tree_, relative); }

    QStringList Paths(const QStringList& relative) const {
        QStringList paths;
        for (const QString& path : relative) {
            paths.append(Path(path));
        }
        return paths;
    }

    // Collects with the given start and waits for the end; the paths found, in arrival order.
    template <class Start>
    static QStringList Collect(Start start, int batchSize = 1000, int* batches = nullptr) {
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

    TempFolder tree_;
};

struct PatternCase {
    const char* name;
    QString pattern;
    QStringList expected;
};

class FolderPatternTest : public FolderFileCollectorTest,
                          public ::testing::WithParamInterface<PatternCase> {};

TEST_P(FolderPatternTest, AFolderGivesItsTreeInLevelOrder) {
    const QString root = Path("top");
    const QStringList found = Collect(
        [&](FolderFileCollector& c) { return c.StartFolder(B(root), B(GetParam().pattern)); });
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

TEST_F(FolderFileCollectorTest, BatchesKeepTheOrder) {
    const QString root = Path("top");
    int batches = 0;
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartFolder(B(root), "*.*"); }, 4, &batches);
    EXPECT_EQ(batches, 2);
    EXPECT_EQ(found, Paths({"top/a.txt", "top/b.txt", "top/notes.doc", "top/one/c.txt",
                            "top/two/d.txt", "top/one/deeper/e.txt"}));
}

TEST_F(FolderFileCollectorTest, ADropKeepsFilesAndOpensFoldersInItsOrder) {
    const QStringList dropped{Path("loose/~dropped.txt"), Path("top/two"), Path("top/.hidden.txt"),
                              Path("top/empty"), Path("top/one")};
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartDrop(B(dropped)); });
    // Dropped files come as given, "~" and hidden ones too; folders lose theirs.
    EXPECT_EQ(found, Paths({"loose/~dropped.txt", "top/two/d.txt", "top/.hidden.txt",
                            "top/one/c.txt", "top/one/deeper/e.txt"}));
}

TEST_F(FolderFileCollectorTest, AFolderDroppedWithATrailingSeparatorGivesCleanPaths) {
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartDrop({B(Path("top/two") + '/')}); });
    EXPECT_EQ(found, Paths({"top/two/d.txt"}));
}

TEST_F(FolderFileCollectorTest, AVanishedItemIsSkipped) {
    const QStringList dropped{Path("gone.txt"), Path("gone-folder"), Path("top/a.txt")};
    const QStringList found =
        Collect([&](FolderFileCollector& c) { return c.StartDrop(B(dropped)); });
    EXPECT_EQ(found, Paths({"top/a.txt"}));
}

TEST_F(FolderFileCollectorTest, AVanishedRootFinishesQuietly) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(B(Path("no-such-folder")), "*.*"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(found.count(), 0);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(FolderFileCollectorTest, OneCollectionAtATime) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(B(Path("top")), "*.*"));
    EXPECT_TRUE(collector.IsRunning());
    EXPECT_FALSE(collector.StartDrop({B(Path("top/a.txt"))}));
    EXPECT_FALSE(collector.StartFolder(B(Path("top")), "*.*"));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(collector.IsRunning());
    ASSERT_TRUE(collector.StartDrop({B(Path("top/a.txt"))}));
    EXPECT_TRUE(finished.wait(10000));
}

TEST_F(FolderFileCollectorTest, NothingArrivesAfterStop) {
    CollectingReporter reports;
    FolderFileCollector collector(reports);
    QSignalSpy found(&collector, &FolderFileCollector::PathsFound);
    QSignalSpy finished(&collector, &FolderFileCollector::Finished);
    ASSERT_TRUE(collector.StartFolder(B(Path("top")), "*.*"));
    collector.Stop();
    EXPECT_FALSE(collector.IsRunning());
    // Whatever the stopped worker had posted is queued before the next collection's events:
    // once that one has finished, anything of the first would have shown.
    ASSERT_TRUE(collector.StartDrop({B(Path("top/a.txt"))}));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(AllFound(found), Paths({"top/a.txt"}));
}

TEST_F(FolderFileCollectorTest, AStopWaitsForTheReportThatWaitedForOk) {
    WaitingReporter reporter;
    FolderFileCollector collector(reporter);
    // A name longer than any file system allows: the walk reports it.
    ASSERT_TRUE(collector.StartFolder(B(Path(QString(300, 'n'))), "*.*"));
    ASSERT_TRUE(reporter.WaitForReport());
    reporter.Release();
    collector.Stop();
    // The worker is done with the reporter, which may go now.
    EXPECT_FALSE(reporter.InReport());
}

}  // namespace
}  // namespace veilmark
