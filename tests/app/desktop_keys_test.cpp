/*
 * Drives the main window from the keyboard once it is shown and active: Return and Enter on
 * buttons, Tab and Backtab into the pair of mask options, the arrow keys inside that pair, and
 * whether the shipped skin draws a visible focus mark. DesktopKeysTest adds OpenShown on top of
 * WindowTest's Open, because focus and key handling need an active window. Each test then finds
 * controls by object name and checks focus, check state, stored settings or what the fake dialogs
 * recorded.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "filelist/file_list_view.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

class DesktopKeysTest : public WindowTest {
protected:
    // The window shown and active, so that focus and keys behave as on a desktop.
    MainWindow& OpenShown() {
        MainWindow& window = Open();
        window.show();
        // EXPECT rather than ASSERT, because the helper returns a reference and gtest's ASSERT
        // needs a void function.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return window;
    }
};

TEST_F(DesktopKeysTest, ReturnAndEnterPressTheFocusedButton) {
    // A new window is opened for each key and reset at the end of the loop, so both keys start
    // from their own list and record.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        MainWindow& window = OpenShown();
        window.FileList().AppendAll({"/a.txt", "/b.txt"});
        auto& clear = Find<QPushButton>("clearListButton");
        clear.setFocus();
        // isDown is read between press and release. This shows the button is held, and the list
        // still has both paths until the release clicks it.
        bool downWhileHeld = false;
        QTest::keyPress(&clear, key);
        downWhileHeld = clear.isDown();
        EXPECT_EQ(window.FileList().Count(), 2) << "clicked on the key's release, as Space does";
        QTest::keyRelease(&clear, key);
        EXPECT_TRUE(downWhileHeld) << key;
        EXPECT_EQ(window.FileList().Count(), 0) << key;

        auto& start = Find<QPushButton>("startButton");
        start.setFocus();
        // Enter is the keypad key, so the click carries the keypad modifier.
        QTest::keyClick(&start, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // The test polls with WaitFor rather than reading at once, so the message may come after
        // the click returns.
        EXPECT_TRUE(WaitFor([&] { return !dialogs_.messages.isEmpty(); })) << key;
        EXPECT_EQ(dialogs_.messages, QStringList{"No files added."}) << key;
        // The fake is emptied and the window destroyed before the next key, so the second round
        // sees only its own message.
        dialogs_ = {};
        window_.reset();
    }
}

struct TabCase {
    const char* name;
    const char* storedShortMask;  // "Option4"
    bool backwards;
    const char* landsOn;
};

class TabIntoOptionsTest : public DesktopKeysTest, public ::testing::WithParamInterface<TabCase> {};

// Tab into a pair lands on its selected option, and Tab again leaves the pair.
TEST_P(TabIntoOptionsTest, LandsOnTheSelectedOption) {
    const TabCase& c = GetParam();
    // Option3 is stored as the opposite of Option4, so the pair agrees. A short mask of "False"
    // stores "True" for the full mask, and the reverse.
    settings_.Save(QStringLiteral("Option3"),
                   QString::fromLatin1(*c.storedShortMask == 'T' ? "False" : "True"));
    settings_.Save(QStringLiteral("Option4"), QString::fromLatin1(c.storedShortMask));
    OpenShown();
    auto& full = Find<QRadioButton>("fullMaskOption");
    auto& shortMask = Find<QRadioButton>("shortMaskOption");
    auto& question = Find<QPushButton>("featureRequestButton");
    auto& samples = Find<QPushButton>("loadSamplesButton");
    // The widgets either side of the pair in the tab order.
    QWidget& from = c.backwards ? static_cast<QWidget&>(question) : samples;
    from.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &from);

    const auto tab = c.backwards ? Qt::Key_Backtab : Qt::Key_Tab;
    QTest::keyClick(QApplication::focusWidget(), tab);
    EXPECT_EQ(QApplication::focusWidget(), &Find<QRadioButton>(c.landsOn));
    // The second key must leave the pair altogether, not step to the other option.
    QTest::keyClick(QApplication::focusWidget(), tab);
    EXPECT_NE(QApplication::focusWidget(), &full);
    EXPECT_NE(QApplication::focusWidget(), &shortMask);
    // Nothing was chosen on the way.
    EXPECT_EQ(Find<QRadioButton>(c.landsOn).isChecked(), true);
}

// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TabIntoOptionsTest,
    ::testing::Values(TabCase{"FirstSelected", "False", false, "fullMaskOption"},
                      TabCase{"SecondSelected", "True", false, "shortMaskOption"},
                      TabCase{"SecondSelectedBackwards", "True", true, "shortMaskOption"},
                      TabCase{"FirstSelectedBackwards", "False", true, "fullMaskOption"}),
    [](const auto& row) { return row.param.name; });

// After tabbing in, Down must move both the check and the focus to the short mask, and write
// Option4 at once, just as a click does.
TEST_F(DesktopKeysTest, TheArrowKeysStillMoveBetweenThePairAfterATab) {
    OpenShown();
    auto& full = Find<QRadioButton>("fullMaskOption");
    Find<QPushButton>("loadSamplesButton").setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &full);
    QTest::keyClick(&full, Qt::Key_Down);
    EXPECT_TRUE(Find<QRadioButton>("shortMaskOption").isChecked());
    EXPECT_EQ(QApplication::focusWidget(), &Find<QRadioButton>("shortMaskOption"));
    EXPECT_EQ(Stored(QStringLiteral("Option4")), "True");
}

// With the program's skin, a control with the focus looks clearly different from one without:
// a ring, not a faint inner line.
TEST_F(DesktopKeysTest, TheSkinShowsWhereTheFocusIs) {
    // The real skin from the resources is copied into the application folder before opening, where
    // the window picks it up as its style sheet.
    QFile skin(QStringLiteral(VEILMARK_RESOURCES_DIR "/x/o.cjs"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    WriteFile(QtPath(appFolder_, QStringLiteral("x/o.cjs")), skin.readAll());
    OpenShown();
    for (const char* name :
         {"startButton", "addFilesButton", "fileList", "fullMaskOption", "outputFolderEdit"}) {
        auto* control = window_->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        // Focus is first moved to the question-mark button, so the first image shows the control
        // without focus.
        Find<QPushButton>("featureRequestButton").setFocus();
        const QImage without = control->grab().toImage();
        // Focus is given with the Tab reason, as a keyboard user would give it.
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << name;
        const QImage with = control->grab().toImage();
        ASSERT_EQ(with.size(), without.size()) << name;
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                changed += with.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
            }
        }
        // At least a line of pixels all the way round.
        const int perimeter = 2 * (with.width() + with.height());
        EXPECT_GE(changed, perimeter) << name;
    }
}

}  // namespace
}  // namespace veilmark::test
