/*
 * Tests how the window's option controls write their stored pairs and switch the output-folder
 * controls on and off. It also covers how the "..." button fills the folder box and reports a
 * failure, and what the question-mark button, Clear List and the busy pointer do. Each test opens
 * a fresh window through WindowTest's Open, works its controls by object name, and reads back the
 * stored values or what the fake dialogs recorded.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/folders.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

using OptionsTest = WindowTest;

TEST_F(OptionsTest, OutputOptionClicksWriteTheirPairAndSwitchTheFolderBox) {
    Open();
    // Clicking the source-folder option stores the pair as opposite values. It also disables the
    // folder frame, the box and the picker button.
    QTest::mouseClick(&Find<QRadioButton>("sourceFolderOption"), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("Option1")), "False");
    EXPECT_EQ(Stored(QStringLiteral("Option2")), "True");
    EXPECT_FALSE(Find<QGroupBox>("outputFolderFrame").isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("outputFolderEdit").isEnabled());
    EXPECT_FALSE(Find<QPushButton>("pickOutputFolderButton").isEnabled());

    QTest::mouseClick(&Find<QRadioButton>("chosenFolderOption"), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("Option1")), "True");
    EXPECT_EQ(Stored(QStringLiteral("Option2")), "False");
    EXPECT_TRUE(Find<QLineEdit>("outputFolderEdit").isEnabled());
    EXPECT_TRUE(Find<QPushButton>("pickOutputFolderButton").isEnabled());
}

TEST_F(OptionsTest, MaskOptionClicksWriteTheirPairOnly) {
    Open();
    QTest::mouseClick(&Find<QRadioButton>("shortMaskOption"), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("Option3")), "False");
    EXPECT_EQ(Stored(QStringLiteral("Option4")), "True");
    EXPECT_TRUE(Find<QGroupBox>("outputFolderFrame").isEnabled());

    QTest::mouseClick(&Find<QRadioButton>("fullMaskOption"), Qt::LeftButton);
    EXPECT_EQ(Stored(QStringLiteral("Option3")), "True");
    EXPECT_EQ(Stored(QStringLiteral("Option4")), "False");
}

TEST_F(OptionsTest, TheArrowKeysChooseAndWriteLikeAClick) {
    Open();
    // The arrow keys reach the radio button only once the window is shown and active.
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    auto& full = Find<QRadioButton>("fullMaskOption");
    full.setFocus();
    QTest::keyClick(&full, Qt::Key_Down);
    EXPECT_TRUE(Find<QRadioButton>("shortMaskOption").isChecked());
    EXPECT_EQ(Stored(QStringLiteral("Option4")), "True");
}

TEST_F(OptionsTest, TypingWritesTheOutputFolderAtEveryKeystroke) {
    Open();
    auto& text = Find<QLineEdit>("outputFolderEdit");
    // Clearing the box first stores an empty folder, so each keystroke after that stores the text
    // so far.
    text.clear();
    EXPECT_EQ(Stored(QStringLiteral("Output Folder")), "");
    QStringList written;
    // The window's own handler was connected first, and Qt calls slots in the order they were
    // connected. So each read here sees the value written for that keystroke.
    QObject::connect(&text, &QLineEdit::textChanged,
                     [&] { written.append(Stored(QStringLiteral("Output Folder"))); });
    QTest::keyClicks(&text, QStringLiteral("/tmp"));
    EXPECT_EQ(written, (QStringList{"/", "/t", "/tm", "/tmp"}));
}

struct PickCase {
    const char* name;
    const char* picked;  // "" is a cancel
    const char* text;    // what the box shows afterwards
};

// Gives gtest the case's name when it prints a parameter.
void PrintTo(const PickCase& c, std::ostream* out) {
    *out << c.name;
}

class PickOutputFolderTest : public WindowTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickOutputFolderTest, PutsThePickedFolderIntoTheBox) {
    const PickCase& c = GetParam();
    // The picker's last folder and the box's text are stored apart, so the test can tell which of
    // them starts the picker.
    settings_.Save(QStringLiteral("LastFolderDot"), QStringLiteral("/last/picked"));
    settings_.Save(QStringLiteral("Output Folder"), QStringLiteral("/typed/by/hand/"));
    Open();
    // The fake answers this single pick. An empty answer stands for a cancel.
    dialogs_.folderAnswers.push_back(QDir::toNativeSeparators(QString::fromLatin1(c.picked)));

    Find<QPushButton>("pickOutputFolderButton").click();

    ASSERT_EQ(dialogs_.folderPicks.size(), 1u);
    EXPECT_EQ(dialogs_.folderPicks[0].first, "Please select folder:");
    // The picker starts where "..." last left off, not at the folder typed by hand.
    EXPECT_EQ(dialogs_.folderPicks[0].second, "/last/picked");
    // A picked folder gains a trailing separator unless it already ends in one: /srv/out shows as
    // /srv/out/, while / stays /. A cancel leaves the hand-typed text in place.
    const QString text = QDir::toNativeSeparators(QString::fromLatin1(c.text));
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").text(), text);
    EXPECT_EQ(Stored(QStringLiteral("Output Folder")), text);
    const bool cancelled = *c.picked == '\0';
    // LastFolderDot changes only on a real pick and keeps its old value on a cancel.
    EXPECT_EQ(Stored(QStringLiteral("LastFolderDot")),
              cancelled ? QStringLiteral("/last/picked")
                        : QDir::toNativeSeparators(QString::fromLatin1(c.picked)));
    EXPECT_TRUE(dialogs_.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Picks, PickOutputFolderTest,
                         ::testing::Values(PickCase{"Folder", "/srv/out", "/srv/out/"},
                                           PickCase{"Root", "/", "/"},
                                           PickCase{"Cancel", "", "/typed/by/hand/"}),
                         [](const auto& row) { return row.param.name; });

// Setting the box's text is step 108 for a folder given a separator, 110 for a root.
TEST_F(OptionsTest, AFailureToFillTheFolderBoxQuotesItsOwnStep) {
    const struct {
        const char* picked;
        int step;
    } cases[] = {{"/srv/out", 108}, {"/", 110}};
    // Each round empties the fake and opens a new window, so exactly one report is counted per
    // pick.
    for (const auto& c : cases) {
        dialogs_ = {};
        Open();
        dialogs_.folderAnswers.push_back(QDir::toNativeSeparators(QString::fromLatin1(c.picked)));
        // A slot that throws on textChanged makes setting the box's text fail inside the click
        // handler. That handler reports the failure with the step it was on.
        QObject::connect(&Find<QLineEdit>("outputFolderEdit"), &QLineEdit::textChanged,
                         [] { throw std::runtime_error("the box refused its text"); });
        Find<QPushButton>("pickOutputFolderButton").click();
        ASSERT_EQ(dialogs_.reports.size(), 1u) << c.picked;
        EXPECT_EQ(dialogs_.reports[0].title, "Application Error");
        // Only the start of the text is compared: the message and the step line that tells the two
        // cases apart.
        EXPECT_TRUE(dialogs_.reports[0].text.startsWith(
            QStringLiteral("the box refused its text\n"
                           "in Maskwright2021/08/31.Form1.PushButton3_Click at line %1\n")
                .arg(c.step)))
            << dialogs_.reports[0].text.toStdString();
        window_.reset();
    }
}

TEST_F(OptionsTest, TheQuestionMarkAsksForFeatureRequestsAndChangesNothing) {
    Open();
    Find<QPushButton>("featureRequestButton").click();
    EXPECT_EQ(dialogs_.messages,
              QStringList{"Please email support@veilmark.example.com if you need additional "
                          "features added here."});
    // The full mask staying checked shows that the button changed no choice.
    EXPECT_TRUE(Find<QRadioButton>("fullMaskOption").isChecked());
}

TEST_F(OptionsTest, ClearListEmptiesTheListUnlessBusy) {
    MainWindow& window = Open();
    window.FileList().AppendAll({"/a.txt", "/b.txt"});
    // While the window is busy Clear List does nothing; after EndBusy it clears the list and shows
    // no message.
    window.Busy().BeginBusy();
    Find<QPushButton>("clearListButton").click();
    EXPECT_EQ(window.FileList().Count(), 2);
    window.Busy().EndBusy();
    Find<QPushButton>("clearListButton").click();
    EXPECT_EQ(window.FileList().Count(), 0);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OptionsTest, TheBusyPointerIsNotReplacedByTheHand) {
    MainWindow& window = Open();
    auto& button = Find<QPushButton>("loadSamplesButton");
    // The busy state is a count, so two begins need two ends. Each control shows the wait pointer
    // while busy, then returns to its own pointer: the hand on buttons and the I-beam on the text
    // box.
    window.Busy().BeginBusy();
    window.Busy().BeginBusy();
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(button.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").cursor().shape(), Qt::WaitCursor);
    window.Busy().EndBusy();
    EXPECT_TRUE(window.Busy().IsBusy());
    window.Busy().EndBusy();
    EXPECT_FALSE(window.Busy().IsBusy());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").cursor().shape(), Qt::IBeamCursor);
}

}  // namespace
}  // namespace veilmark::test
