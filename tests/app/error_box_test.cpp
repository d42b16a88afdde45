/*
 * Tests how an error report becomes the text of a box, and how BoxReporter passes reports from any
 * thread to the dialogs through WindowThreadCalls. It also checks that closing those calls
 * releases a waiting worker, and how the real QtDialogs sets up its message boxes. ShowAndPress
 * drives the modal boxes: a timer looks for the active modal box, records what it shows and clicks
 * one of its buttons, so the blocking call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "app/box_reporter.h"
#include "app/qt_dialogs.h"
#include "app/window_thread_calls.h"
#include "engine/error_report.h"
#include "files/folder_scan.h"
#include "run/anonymizing_run.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

// The origin, step and message of a failed read. The text below is what ReportBoxText must build
// from them.
const ErrorReport kReadFailure{std::string(origin::kStartRun), 140,
                               "cannot open file /in/a.txt: No such file or directory"};
const char kReadFailureText[] =
    "cannot open file /in/a.txt: No such file or directory\n"
    "in Maskwright2021/08/31.Form1.PushButton2_Click at line 140\n\n"
    "Please email screenshot of this message to support@veilmark.example.com";

TEST(ReportBoxText, ShowsEveryLineBreakOfTheReport) {
    EXPECT_EQ(ReportBoxText(kReadFailure), kReadFailureText);
    // With an empty message the text starts with the line break, so nothing in the layout is
    // trimmed.
    EXPECT_TRUE(ReportBoxText(ErrorReport{std::string(origin::kFolderScan), 100, ""})
                    .startsWith("\nin Tarvenic2021/08/31.AddFolder.GetSubDirectories2016 at line "
                                "100\n\n"));
}

TEST(BoxReporter, TitlesTheFolderScansReportsWithTheApplicationTitle) {
    WindowThreadCalls calls;
    FakeDialogs dialogs;
    // The ReportTitle given at construction, not the report itself, picks the title of the box.
    BoxReporter(calls, dialogs, ReportTitle::ApplicationError).Report(kReadFailure);
    BoxReporter(calls, dialogs, ReportTitle::ApplicationTitle).Report(kReadFailure);
    ASSERT_EQ(dialogs.reports.size(), 2u);
    EXPECT_EQ(dialogs.reports[0].title, "Application Error");
    EXPECT_EQ(dialogs.reports[1].title, "Veilmark");
    EXPECT_EQ(dialogs.reports[1].text, kReadFailureText);
}

TEST(BoxReporter, AWorkerWaitsForOkOnTheWindowsThread) {
    WindowThreadCalls calls;
    FakeDialogs dialogs;
    BoxReporter reporter(calls, dialogs, ReportTitle::ApplicationError);
    std::atomic<bool> returned{false};
    bool shownOnWindowThread = false;
    // The hook runs while the fake box is open. It records which thread shows the box and checks
    // that the worker has not yet returned.
    dialogs.whileReportShows = [&](const QString&) {
        shownOnWindowThread = QThread::currentThread() == qApp->thread();
        // The box is open: the worker is still inside Report.
        EXPECT_FALSE(returned.load());
    };
    std::thread worker([&] {
        reporter.Report(kReadFailure);
        returned = true;
    });
    // The worker returns only after the box has been shown on the window's thread. This test runs
    // on that thread, so it waits with WaitFor before joining.
    EXPECT_TRUE(WaitFor([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(shownOnWindowThread);
    ASSERT_EQ(dialogs.reports.size(), 1u);
}

TEST(WindowThreadCalls, ClosingReleasesAWorkerThatWaitsForABox) {
    WindowThreadCalls calls;
    FakeDialogs dialogs;
    BoxReporter reporter(calls, dialogs, ReportTitle::ApplicationError);
    std::atomic<bool> returned{false};
    // No events run on the window's thread here, as when the window is closing: the box never
    // shows, and only closing can let the worker go.
    std::thread worker([&] {
        reporter.Report(kReadFailure);
        returned = true;
    });
    // The pause gives the worker time to reach its wait, and it must still be inside Report
    // afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned.load());
    QElapsedTimer clock;
    clock.start();
    // Close must release the worker well within a second; without it, join would not return.
    calls.Close();
    worker.join();
    EXPECT_LT(clock.elapsed(), 1000);
    // Running events after closing checks that no queued call shows the box late.
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialogs.reports.empty());
    // Once closed, nothing more is shown, from any thread.
    reporter.Report(kReadFailure);
    EXPECT_TRUE(dialogs.reports.empty());
}

// What a modal box showed before its button was pressed.
struct ShownBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
};

// The timer fires every 20 ms on this thread while show blocks in the box's own event loop. It
// does nothing until a QMessageBox is the active modal widget. Then it copies the box's state,
// stops itself and clicks the given button, which lets show return with the recorded state.
ShownBox ShowAndPress(const std::function<void()>& show, QMessageBox::StandardButton press) {
    ShownBox shown;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown = {box->icon(), box->windowTitle(), box->text(), box->textFormat(),
                 box->standardButtons()};
        timer.stop();
        box->button(press)->click();
    });
    timer.start();
    show();
    return shown;
}

TEST(QtDialogs, TheErrorBoxHasTheWarningIconOkAloneAndTheLinesOfTheReport) {
    QtDialogs dialogs;
    const ShownBox shown = ShowAndPress(
        [&] {
            dialogs.Report(QString::fromLatin1(kReadFailureText),
                           QStringLiteral("Application Error"));
        },
        QMessageBox::Ok);
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.title, "Application Error");
    EXPECT_EQ(shown.text, kReadFailureText);
    // Plain text keeps the report's line breaks and any angle brackets as written.
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.buttons, QMessageBox::Ok);
}

TEST(QtDialogs, PlainMessagesAndQuestionsHaveNoIconAndTheApplicationTitle) {
    QtDialogs dialogs;
    // A file name that looks like markup is shown as it is.
    const ShownBox message =
        ShowAndPress([&] { dialogs.Message(QStringLiteral("<b>Done.</b>")); }, QMessageBox::Ok);
    EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    EXPECT_EQ(message.title, "Veilmark");
    EXPECT_EQ(message.format, Qt::PlainText);
    EXPECT_EQ(message.buttons, QMessageBox::Ok);

    bool yes = false;
    // Yes must give true and, further down, No must give false, with the same two buttons offered.
    const ShownBox question = ShowAndPress(
        [&] { yes = dialogs.Question(QStringLiteral("Open the folder?")); }, QMessageBox::Yes);
    EXPECT_TRUE(yes);
    EXPECT_EQ(question.icon, QMessageBox::NoIcon);
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
    ShowAndPress([&] { yes = dialogs.Question(QStringLiteral("Open the folder?")); },
                 QMessageBox::No);
    EXPECT_FALSE(yes);
}

}  // namespace
}  // namespace veilmark::test
