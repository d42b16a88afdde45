#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/caption_progress_bar.h"
#include "app/window_run.h"
#include "files/text_stream.h"
#include "run/file_masking.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

class WindowRunTest : public WindowTest {
protected:
    QString Input(const QString& name, const QByteArray& bytes) {
        const QString path = QDir::toNativeSeparators(QtPath(inputs_, name));
        WriteFile(path, bytes);
        return path;
    }

    // Opens the window with its output folder set to the test's output folder.
    MainWindow& OpenWithOutputs() {
        MainWindow& window = Open();
        Find<QLineEdit>("outputFolderEdit")
            .setText(QDir::toNativeSeparators(QtPath(outputs_)) + QDir::separator());
        return window;
    }

    void ClickStart() { Find<QPushButton>("startButton").click(); }

    // Waits until a run has shown its closing message and the window is at rest again.
    bool WaitForRest() {
        return WaitFor([&] {
            const auto& bar = Find<CaptionProgressBar>("progressBar");
            return !window_->RunInProgress() && !window_->Busy().IsBusy() && bar.value() == 0 &&
                   bar.text() == "Progress Bar" && !dialogs_.messages.isEmpty();
        });
    }

    QStringList OutputNames() const {
        return QDir(QtPath(outputs_)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    TempFolder inputs_;
    TempFolder outputs_;
};

TEST_F(WindowRunTest, MasksEveryListedFileAndComesBackToRest) {
    MainWindow& window = OpenWithOutputs();
    const QStringList inputs{
        Input(QStringLiteral("letter.txt"),
              "Dear alice@example.com,\r\nbob@example.org wrote.\r\n"),
        Input(QStringLiteral("log.v1.log"),
              "\xEF\xBB\xBF"
              "from=carol@example.net to=Carol@Example.NET\n"),
        Input(QStringLiteral("plain.csv"), "no addresses here\n"),
        Input(QStringLiteral("empty.txt"), ""),
    };
    window.FileList().AppendAll(PathsOf(inputs));

    std::vector<std::pair<int, QString>> progress;
    auto& bar = Find<CaptionProgressBar>("progressBar");
    QObject::connect(&bar, &QProgressBar::valueChanged,
                     [&](int value) { progress.emplace_back(value, bar.text()); });
    bool restingWhenDoneShowed = false;
    dialogs_.whileMessageShows = [&](const QString&) {
        restingWhenDoneShowed = !window.Busy().IsBusy() && bar.value() == 0 &&
                                bar.text() == "Progress Bar" &&
                                window.cursor().shape() == Qt::ArrowCursor;
    };

    ClickStart();
    ASSERT_TRUE(WaitForRest());

    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_TRUE(dialogs_.reports.empty());
    EXPECT_TRUE(restingWhenDoneShowed);
    // The bar never runs ahead of the work: whatever updates a quick run shows, they rise, name
    // a listed file, and end at rest.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<int, QString>{0, "Progress Bar"}));
    for (std::size_t i = 0; i + 1 < progress.size(); ++i) {
        EXPECT_TRUE(progress[i].second.startsWith(QLatin1String("Processing: ")));
        EXPECT_LE(progress[i].first, 100);
        if (i > 0) {
            EXPECT_GE(progress[i].first, progress[i - 1].first);
        }
    }
    EXPECT_EQ(OutputNames(), (QStringList{"empty_Anonymized.txt", "letter_Anonymized.txt",
                                          "log.v1_Anonymized.log", "plain_Anonymized.csv"}));
    EXPECT_EQ(ReadFile(QtPath(outputs_, QStringLiteral("letter_Anonymized.txt"))),
              "Dear xxxxx@xxxxxxx.com,\r\nxxx@xxxxxxx.org wrote.\r\n");
    EXPECT_EQ(ReadFile(QtPath(outputs_, QStringLiteral("plain_Anonymized.csv"))),
              "no addresses here\n");
    EXPECT_EQ(ReadFile(QtPath(outputs_, QStringLiteral("empty_Anonymized.txt"))), "");
    // Inputs are never changed.
    EXPECT_EQ(ReadFile(inputs[2]), "no addresses here\n");
}

TEST_F(WindowRunTest, TheShortMaskBesideEachInput) {
    MainWindow& window = OpenWithOutputs();
    QTest::mouseClick(&Find<QRadioButton>("shortMaskOption"), Qt::LeftButton);
    QTest::mouseClick(&Find<QRadioButton>("sourceFolderOption"), Qt::LeftButton);
    // With the source folder chosen, the output folder box is never looked at.
    Find<QLineEdit>("outputFolderEdit").setText(QStringLiteral("/no/such/folder"));
    const QString input = Input(QStringLiteral("a.txt"), "write to alice@example.com today");
    window.FileList().Append(PathFromText(input));

    ClickStart();
    ASSERT_TRUE(WaitForRest());

    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_EQ(ReadFile(QtPath(inputs_, QStringLiteral("a_Anonymized.txt"))),
              "write to a....@example.com today");
    EXPECT_TRUE(OutputNames().isEmpty());
}

TEST_F(WindowRunTest, RefusalsShowTheirMessageAndLeaveThePointerAlone) {
    const struct {
        const char* name;
        bool listed;
        const char* outputFolder;
        const char* message;
    } cases[] = {
        {"empty list, even with a bad folder", false, "/no/such/folder", "No files added."},
        {"missing folder", true, "/no/such/folder",
         "Folder does not exist. Please select another folder."},
        {"empty folder text", true, "", "Folder does not exist. Please select another folder."},
    };
    for (const auto& c : cases) {
        dialogs_ = {};
        MainWindow& window = Open();
        if (c.listed) {
            window.FileList().Append(
                PathFromText(Input(QStringLiteral("a.txt"), "alice@example.com")));
        }
        Find<QLineEdit>("outputFolderEdit").setText(QString::fromLatin1(c.outputFolder));
        bool busyWhileShown = true;
        dialogs_.whileMessageShows = [&](const QString&) {
            busyWhileShown = window.Busy().IsBusy();
        };

        ClickStart();
        ASSERT_TRUE(WaitForRest()) << c.name;
        EXPECT_EQ(dialogs_.messages, QStringList{QString::fromLatin1(c.message)}) << c.name;
        EXPECT_FALSE(busyWhileShown) << c.name;
        EXPECT_FALSE(QFileInfo::exists(QtPath(inputs_, QStringLiteral("a_Anonymized.txt"))));
    }
}

TEST_F(WindowRunTest, AReportHoldsTheRunWhileBusyGuardsHold) {
    MainWindow& window = OpenWithOutputs();
    const QString missing = QDir::toNativeSeparators(QtPath(inputs_, QStringLiteral("gone.txt")));
    const QString present = Input(QStringLiteral("here.txt"), "bob@example.org");
    window.FileList().AppendAll(PathsOf({missing, present}));

    bool busyWhileReported = false;
    dialogs_.whileReportShows = [&](const QString&) {
        busyWhileReported = window.Busy().IsBusy();
        // The run waits for OK: its next file is not written yet.
        EXPECT_FALSE(QFileInfo::exists(QtPath(outputs_, QStringLiteral("here_Anonymized.txt"))));
        ClickStart();                                  // a second run does not start
        Find<QPushButton>("clearListButton").click();  // nor is the list cleared while busy
        EXPECT_EQ(window.FileList().Count(), 2);
    };

    ClickStart();
    ASSERT_TRUE(WaitForRest());

    ASSERT_EQ(dialogs_.reports.size(), 1u);
    EXPECT_EQ(dialogs_.reports[0].title, "Application Error");
    EXPECT_TRUE(dialogs_.reports[0].text.startsWith(
        QStringLiteral("cannot open file %1: No such file or directory\n"
                       "in Maskwright2021/08/31.Form1.PushButton2_Click at line ")
            .arg(missing)))
        << dialogs_.reports[0].text.toStdString();
    EXPECT_TRUE(busyWhileReported);
    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_EQ(ReadFile(QtPath(outputs_, QStringLiteral("here_Anonymized.txt"))), "xxx@xxxxxxx.org");
    EXPECT_EQ(OutputNames(), QStringList{"here_Anonymized.txt"});

    // At rest again, the list can be cleared.
    Find<QPushButton>("clearListButton").click();
    EXPECT_EQ(window.FileList().Count(), 0);
}

// Text with an address every few dozen bytes, so the run has real work on every chunk.
QByteArray BusyText(int bytes) {
    const QByteArray line = "Reply to someone.name@example.com or to other@example.org, thanks.\n";
    QByteArray text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) {
        text.append(line);
    }
    return text;
}

TEST_F(WindowRunTest, TheWindowAnswersThroughoutALongRun) {
    MainWindow& window = OpenWithOutputs();
    const QByteArray text = BusyText(4 << 20);
    QStringList inputs;
    for (int file = 0; file < 4; ++file) {
        inputs.append(Input(QStringLiteral("big%1.txt").arg(file), text));
    }

    // A 10 ms timer on the window's thread: how late does it ever fire while runs go on?
    QElapsedTimer sinceTick;
    qint64 worstLateness = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { worstLateness = std::max(worstLateness, sinceTick.restart() - 10); });

    QElapsedTimer running;
    running.start();
    int runs = 0;
    // However fast the machine, the window is watched through at least a second of running.
    while (running.elapsed() < 1000 && runs < 50) {
        dialogs_.messages.clear();
        window.FileList().Clear();
        window.FileList().AppendAll(PathsOf(inputs));
        sinceTick.start();
        ticker.start();
        ClickStart();
        ASSERT_TRUE(WaitForRest());
        ticker.stop();
        ++runs;
    }
    RecordProperty("runs", runs);
    RecordProperty("running_ms", static_cast<int>(running.elapsed()));
    RecordProperty("worst_lateness_ms", static_cast<int>(worstLateness));
    EXPECT_LT(worstLateness, 100) << runs << " runs in " << running.elapsed() << " ms";
    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_EQ(QFileInfo(QtPath(outputs_, QStringLiteral("big3_Anonymized.txt"))).size(),
              text.size());
}

TEST_F(WindowRunTest, ClosingDuringARunEndsItAtOnceLeavingNoPartialFile) {
    MainWindow& window = OpenWithOutputs();
    const QByteArray text = BusyText(16 << 20);
    QStringList inputs;
    for (int file = 0; file < 4; ++file) {
        inputs.append(Input(QStringLiteral("big%1.txt").arg(file), text));
    }
    window.FileList().AppendAll(PathsOf(inputs));
    window.show();

    ClickStart();
    ASSERT_TRUE(WaitFor([&] { return window.Busy().IsBusy(); }));

    QElapsedTimer closing;
    closing.start();
    window.close();
    window_.reset();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_TRUE(dialogs_.messages.isEmpty());

    // Whatever is in the output folder is a whole masked copy.
    for (const QString& name : OutputNames()) {
        EXPECT_TRUE(name.endsWith(QLatin1String("_Anonymized.txt"))) << name.toStdString();
        EXPECT_EQ(QFileInfo(QtPath(outputs_, name)).size(), text.size()) << name.toStdString();
    }
}

// The bar's value from what is done, over both passes, and the list's count.
TEST(ProgressPercent, CountsTheEntriesDoneAndTheShareOfTheOneInProgress) {
    const struct {
        int finished;
        double share;
        int count;
        int percent;
    } cases[] = {
        {0, 0.0, 4, 0},   {0, 0.5, 1, 50}, {0, 0.999, 1, 100}, {1, 0.5, 4, 38},
        {3, 1.0, 4, 100}, {1, 0.0, 4, 25}, {2, 0.0, 8, 25},    {4, 0.5, 2, 100},
        {0, 0.5, 0, 0},   {0, -1.0, 4, 0}, {0, 2.0, 4, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressPercent(c.finished, c.share, c.count), c.percent)
            << c.finished << " + " << c.share << " of " << c.count;
    }
}

// Holds every file's second pass at its start, its first pass done, until released: the run is
// then exactly half way through that file.
class HeldSecondPass {
public:
    HeldSecondPass() {
        held_.store(true);
        SetResultWriterOpener(&Open);
    }
    ~HeldSecondPass() {
        Release();
        SetResultWriterOpener(nullptr);
    }
    HeldSecondPass(const HeldSecondPass&) = delete;
    HeldSecondPass& operator=(const HeldSecondPass&) = delete;

    void Release() { held_.store(false); }

private:
    static std::unique_ptr<TextWriter> Open(AdoptedDescriptor pending, TextFormat format) {
        while (held_.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::make_unique<TextWriter>(std::move(pending), format);
    }

    static inline std::atomic<bool> held_{false};
};

// One file no longer runs without a sign of life: the bar shows how far into it the run is.
TEST_F(WindowRunTest, TheBarMovesInsideAFile) {
    MainWindow& window = OpenWithOutputs();
    window.FileList().Append(PathFromText(Input(QStringLiteral("big.txt"), BusyText(4 << 20))));
    const auto& bar = Find<CaptionProgressBar>("progressBar");
    HeldSecondPass hold;
    ClickStart();
    EXPECT_TRUE(WaitFor([&] { return bar.value() == 50; })) << bar.value();
    EXPECT_EQ(bar.text(), "Processing: big.txt");
    hold.Release();
    ASSERT_TRUE(WaitForRest());
    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
}

// However fast the chunks come, the bar changes at most ten times a second.
TEST_F(WindowRunTest, TheBarChangesAtMostTenTimesASecond) {
    MainWindow& window = OpenWithOutputs();
    window.FileList().Append(PathFromText(Input(QStringLiteral("big.txt"), BusyText(48 << 20))));
    std::vector<qint64> changes;
    QElapsedTimer clock;
    auto& bar = Find<CaptionProgressBar>("progressBar");
    QObject::connect(&bar, &QProgressBar::valueChanged, [&](int value) {
        if (value > 0) {
            changes.push_back(clock.elapsed());
        }
    });
    clock.start();
    ClickStart();
    ASSERT_TRUE(WaitForRest());
    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    for (std::size_t i = 1; i < changes.size(); ++i) {
        // The timer's own slack aside, a tenth of a second between changes.
        EXPECT_GE(changes[i] - changes[i - 1], 80) << i;
    }
}

// Entries added during a run are not processed by it, but they count: the bar divides by the
// list's count at each update.
TEST_F(WindowRunTest, TheBarDividesByTheListsCountOfTheMoment) {
    MainWindow& window = OpenWithOutputs();
    const QStringList inputs{Input(QStringLiteral("one.txt"), "alice@example.com"),
                             Input(QStringLiteral("two.txt"), "bob@example.org")};
    window.FileList().AppendAll(PathsOf(inputs));
    const auto& bar = Find<CaptionProgressBar>("progressBar");
    HeldSecondPass hold;
    ClickStart();
    EXPECT_TRUE(WaitFor([&] { return bar.value() == 25; })) << bar.value();
    window.FileList().AppendAll(PathsOf(inputs));
    EXPECT_TRUE(WaitFor([&] { return bar.value() == 13; })) << bar.value();
    hold.Release();
    ASSERT_TRUE(WaitForRest());

    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_EQ(OutputNames(), (QStringList{"one_Anonymized.txt", "two_Anonymized.txt"}));
}

// Escape stops a run between chunks as closing would, wherever the focus is: no partial file,
// earlier results kept, the bar at rest, and the window stays for the next run.
TEST_F(WindowRunTest, EscapeStopsARunAndTheWindowStays) {
    for (const char* focused : {"startButton", "outputFolderEdit", "fileList", "fullMaskOption"}) {
        MainWindow& window = OpenWithOutputs();
        QStringList inputs;
        for (int file = 0; file < 2; ++file) {
            inputs.append(Input(QStringLiteral("file%1.txt").arg(file), BusyText(1 << 20)));
        }
        const QString earlier = QtPath(outputs_, QStringLiteral("file1_Anonymized.txt"));
        WriteFile(earlier, "an earlier result");
        window.FileList().AppendAll(PathsOf(inputs));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(focused));
        ASSERT_NE(control, nullptr);

        {
            HeldSecondPass hold;  // the first file half done
            ClickStart();
            ASSERT_TRUE(WaitFor([&] { return window.Busy().IsBusy(); }));
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Escape);
        }
        const auto& bar = Find<CaptionProgressBar>("progressBar");
        ASSERT_TRUE(WaitFor([&] {
            return !window.RunInProgress() && !window.Busy().IsBusy() && bar.value() == 0 &&
                   bar.text() == "Progress Bar";
        })) << focused;

        EXPECT_TRUE(window.isVisible()) << focused;
        EXPECT_TRUE(dialogs_.messages.isEmpty()) << focused;
        EXPECT_TRUE(dialogs_.reports.empty()) << focused;
        EXPECT_EQ(OutputNames(), QStringList{"file1_Anonymized.txt"}) << focused;
        EXPECT_EQ(ReadFile(earlier), "an earlier result") << focused;

        ClickStart();
        ASSERT_TRUE(WaitForRest()) << focused;
        EXPECT_EQ(dialogs_.messages, QStringList{"Done."}) << focused;
        EXPECT_EQ(OutputNames(), (QStringList{"file0_Anonymized.txt", "file1_Anonymized.txt"}));
        EXPECT_EQ(QFileInfo(earlier).size(), BusyText(1 << 20).size()) << focused;

        window_.reset();
        dialogs_ = {};
        for (const QString& name : OutputNames()) {
            QFile::remove(QtPath(outputs_, name));
        }
    }
}

// A name the file system gives as bytes that are not UTF-8 is opened and masked by those bytes.
TEST_F(WindowRunTest, AFileWhoseNameIsNotUtf8IsMasked) {
    MainWindow& window = OpenWithOutputs();
    const std::string input = NativePath(PathFromText(QtPath(inputs_))) + "/caf\xE9.txt";
    const std::string output =
        NativePath(PathFromText(QtPath(outputs_))) + "/caf\xE9_Anonymized.txt";
    std::ofstream(input, std::ios::binary) << "write to bob@example.org";
    window.FileList().Append(PathFromNative(input));

    ClickStart();
    ASSERT_TRUE(WaitForRest());
    EXPECT_EQ(dialogs_.messages, QStringList{"Done."});
    EXPECT_TRUE(dialogs_.reports.empty()) << dialogs_.reports[0].text.toStdString();
    std::ostringstream masked;
    masked << std::ifstream(output, std::ios::binary).rdbuf();
    EXPECT_EQ(masked.str(), "write to xxx@xxxxxxx.org");
    std::remove(input.c_str());
    std::remove(output.c_str());
}

}  // namespace
}  // namespace veilmark::test
