/*
 * Opens the main window under different stored settings and files in the application folder. It
 * checks what the window shows and stores at start-up: the designed layout, the option pairs, the
 * output folder, the hand cursor and the skin. Settings are written through settings_ before Open,
 * and the fake dialogs record any report made while the window opens. A failing start-up step is
 * reported once, and the steps after it still run, as the bad-boolean and cursor-file tests show.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QColor>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/app_title.h"
#include "app/caption_progress_bar.h"
#include "app/folders.h"
#include "filelist/file_list_view.h"
#include "window_test_support.h"

namespace veilmark::test {
namespace {

using StartUpTest = WindowTest;

// On a first start nothing is stored, so the window shows the design's choices. It then writes all
// four options and the default output folder back to the settings.
TEST_F(StartUpTest, FirstStartShowsTheDefaultsAndStoresThem) {
    Open();
    EXPECT_TRUE(Find<QRadioButton>("chosenFolderOption").isChecked());
    EXPECT_FALSE(Find<QRadioButton>("sourceFolderOption").isChecked());
    EXPECT_TRUE(Find<QRadioButton>("fullMaskOption").isChecked());
    EXPECT_FALSE(Find<QRadioButton>("shortMaskOption").isChecked());
    EXPECT_TRUE(Find<QGroupBox>("outputFolderFrame").isEnabled());
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").text(), DefaultOutputFolder());
    EXPECT_EQ(Stored(QStringLiteral("Output Folder")), DefaultOutputFolder());
    // Selecting the design's options runs their click handling, which writes each pair.
    EXPECT_EQ(Stored(QStringLiteral("Option1")), "True");
    EXPECT_EQ(Stored(QStringLiteral("Option2")), "False");
    EXPECT_EQ(Stored(QStringLiteral("Option3")), "True");
    EXPECT_EQ(Stored(QStringLiteral("Option4")), "False");
    EXPECT_TRUE(dialogs_.reports.empty());
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StartUpTest, ShowsTheDesignedWindow) {
    MainWindow& window = Open();
    EXPECT_EQ(window.windowTitle(), "Veilmark");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(ApplicationTitle(), "Veilmark");
    // Equal minimum and maximum sizes keep the window at its designed size.
    EXPECT_EQ(window.size(), QSize(536, 517));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    auto& list = Find<FileListView>("fileList");
    EXPECT_EQ(list.geometry(), QRect(8, 8, 520, 169));
    EXPECT_EQ(list.model()->rowCount(), 0);
    EXPECT_EQ(list.model()->columnCount(), 1);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), "Text File(s)");
    // The single column takes 467 of the list's 520 pixels.
    EXPECT_EQ(list.header()->sectionSize(0), 467);
    EXPECT_TRUE(list.font().bold());
    EXPECT_EQ(list.font().pointSize(), 9);
    EXPECT_EQ(list.toolTip(),
              "Drag and drop files here. Double-click item to remove it. Move | line to right and "
              "out of window to reveal full names.");

    const struct {
        const char* name;
        const char* caption;
        QRect geometry;
    } buttons[] = {
        {"addFilesButton", "Add Text File(s)", {8, 183, 256, 27}},
        {"addFolderButton", "Add All Text File(s) In Folder", {272, 183, 256, 27}},
        {"clearListButton", "Clear List", {8, 217, 256, 27}},
        {"loadSamplesButton", "Load Sample/Example Files", {272, 217, 256, 27}},
        {"featureRequestButton", "?", {464, 18, 40, 23}},
        {"pickOutputFolderButton", "...", {400, 20, 40, 23}},
        {"startButton", "Start Anonymizing", {8, 449, 520, 27}},
    };
    // Each button's caption and geometry are checked against the design, and its object name is
    // printed on a mismatch.
    for (const auto& b : buttons) {
        auto& button = Find<QPushButton>(b.name);
        EXPECT_EQ(button.text(), b.caption) << b.name;
        EXPECT_EQ(button.geometry(), b.geometry) << b.name;
    }
    EXPECT_EQ(Find<QGroupBox>("maskOptionGroup").title(), "Anonymizing Option");
    EXPECT_EQ(Find<QGroupBox>("outputOptionGroup").title(), "Save Option");
    EXPECT_EQ(Find<QRadioButton>("chosenFolderOption").text(), "Save results to this folder:");
    EXPECT_EQ(Find<QRadioButton>("sourceFolderOption").text(),
              "Save results in folder of original file");
    EXPECT_EQ(Find<QRadioButton>("fullMaskOption").text(), "john@mails.com becomes xxxx@xxxxx.com");
    EXPECT_EQ(Find<QRadioButton>("shortMaskOption").text(),
              "john@mails.com becomes j...@mails.com");

    // The bar shows the caption Progress Bar with its value at 0 out of 100.
    auto& bar = Find<CaptionProgressBar>("progressBar");
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.text(), "Progress Bar");
    EXPECT_EQ(bar.maximum(), 100);
}

// The settings to store, then the expected check state of the chosen-folder, source-folder,
// full-mask and short-mask options, in that order.
struct StoredOptionsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    bool option1, option2, option3, option4;
};

void PrintTo(const StoredOptionsCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredOptionsTest : public WindowTest,
                          public ::testing::WithParamInterface<StoredOptionsCase> {};

TEST_P(StoredOptionsTest, OpensWithTheStoredChoices) {
    const StoredOptionsCase& c = GetParam();
    // Keys left out of the list stay unstored and keep the design's choice.
    for (const auto& [key, value] : c.stored) {
        settings_.Save(QString::fromLatin1(key), QString::fromLatin1(value));
    }
    Open();
    EXPECT_EQ(Find<QRadioButton>("chosenFolderOption").isChecked(), c.option1);
    EXPECT_EQ(Find<QRadioButton>("sourceFolderOption").isChecked(), c.option2);
    EXPECT_EQ(Find<QRadioButton>("fullMaskOption").isChecked(), c.option3);
    EXPECT_EQ(Find<QRadioButton>("shortMaskOption").isChecked(), c.option4);
    EXPECT_EQ(Find<QGroupBox>("outputFolderFrame").isEnabled(), c.option1);
    // isEnabledTo the window looks at the control and every parent up to the window, so a disabled
    // frame counts too.
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").isEnabled() &&
                  Find<QLineEdit>("outputFolderEdit").isEnabledTo(window_.get()),
              c.option1);
    EXPECT_EQ(Find<QPushButton>("pickOutputFolderButton").isEnabledTo(window_.get()), c.option1);
    EXPECT_TRUE(dialogs_.reports.empty());
}

// Numbers count as True when non-zero: 0 is False, while -1 and 1 are True. Case does not matter.
// In Numbers, Option3 is never stored, yet the full mask ends unchecked because checking the short
// mask clears its partner.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredOptionsTest,
    ::testing::Values(
        StoredOptionsCase{"SourceFolder", {{"Option2", "True"}}, false, true, true, false},
        StoredOptionsCase{
            "ShortMask", {{"Option3", "False"}, {"Option4", "True"}}, true, false, false, true},
        StoredOptionsCase{"Numbers",
                          {{"Option1", "0"}, {"Option2", "-1"}, {"Option4", "1"}},
                          false,
                          true,
                          false,
                          true},
        StoredOptionsCase{
            "AnyCase", {{"Option1", "fALSE"}, {"Option2", "tRUE"}}, false, true, true, false},
        // Edited by hand to select neither: the design's choice stands.
        StoredOptionsCase{"NeitherSelected",
                          {{"Option1", "False"}, {"Option2", "False"}},
                          true,
                          false,
                          true,
                          false}),
    [](const auto& row) { return row.param.name; });

TEST_F(StartUpTest, KeepsTheStoredOutputFolder) {
    settings_.Save(QStringLiteral("Output Folder"), QStringLiteral("/srv/masked/"));
    Open();
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").text(), "/srv/masked/");
    EXPECT_EQ(Stored(QStringLiteral("Output Folder")), "/srv/masked/");
}

// "maybe" is neither word nor number, so loading Option2 fails. The failure is reported with its
// start-up step, and the output pair keeps the design's choice.
TEST_F(StartUpTest, ABadStoredBooleanIsReportedOnceAndItsOptionKeepsTheDesign) {
    settings_.Save(QStringLiteral("Option2"), QStringLiteral("maybe"));
    Open();
    ASSERT_EQ(dialogs_.reports.size(), 1u);
    EXPECT_EQ(dialogs_.reports[0].title, "Application Error");
    EXPECT_EQ(dialogs_.reports[0].text,
              "The stored value \"maybe\" of \"Option2\" is neither True, False nor a number.\n"
              "in Maskwright2021/08/31.Form1.Form_Load at line 140\n\n"
              "Please email screenshot of this message to support@veilmark.example.com");
    EXPECT_TRUE(Find<QRadioButton>("chosenFolderOption").isChecked());
    EXPECT_FALSE(Find<QRadioButton>("sourceFolderOption").isChecked());
    EXPECT_TRUE(Find<QGroupBox>("outputFolderFrame").isEnabled());
    // Start-up went on: the mask options were restored after the failing step.
    EXPECT_EQ(Stored(QStringLiteral("Option3")), "True");
}

// A 2 x 2 cursor file: one directory entry with the hotspot, then a 32-bit bitmap and its mask.
QByteArray TinyCursorFile(int hotX, int hotY) {
    QByteArray bytes;
    auto put16 = [&](int v) {
        bytes.append(static_cast<char>(v & 0xff));
        bytes.append(static_cast<char>((v >> 8) & 0xff));
    };
    auto put32 = [&](int v) {
        put16(v & 0xffff);
        put16((v >> 16) & 0xffff);
    };
    // The image takes a 40-byte bitmap header, 2 × 2 pixels at 4 bytes each, and 2 mask rows of 4
    // bytes: 40 + 16 + 8 = 64 bytes.
    const int imageBytes = 40 + 2 * 2 * 4 + 2 * 4;
    // Reserved 0, type 2, which the hotspot test treats as a cursor, and one entry.
    put16(0), put16(2), put16(1);
    // Width 2 and height 2, followed by two zero bytes.
    bytes.append('\x02'), bytes.append('\x02'), bytes.append('\0'), bytes.append('\0');
    // The hotspot, the image size, and the image's offset just after the 6-byte header and the
    // 16-byte entry.
    put16(hotX), put16(hotY), put32(imageBytes), put32(6 + 16);
    // A 40-byte bitmap header with width 2, height 4 (the pixel rows and the mask rows together),
    // 1 plane, 32 bits per pixel, no compression and 16 bytes of pixels.
    put32(40), put32(2), put32(4), put16(1), put16(32), put32(0), put32(2 * 2 * 4), put32(0),
        put32(0), put32(0), put32(0);
    // Four identical 32-bit pixels.
    for (int pixel = 0; pixel < 4; ++pixel) {
        put32(static_cast<int>(0xff102030));
    }
    // One 4-byte mask row for each of the 2 pixel rows.
    for (int row = 0; row < 2; ++row) {
        put32(0);
    }
    return bytes;
}

// The hotspot (1, 0) from the file's entry must reach the bitmap cursor, and the buttons must use
// that cursor in place of a standard shape.
TEST_F(StartUpTest, TheHandComesFromTheCursorFileWithItsHotspot) {
    WriteFile(QtPath(appFolder_, QStringLiteral("HAND-M.CUR")), TinyCursorFile(1, 0));
    MainWindow& window = Open();
    EXPECT_TRUE(dialogs_.reports.empty());
    const QCursor& hand = window.Pointer().HandCursor();
    EXPECT_EQ(hand.shape(), Qt::BitmapCursor);
    EXPECT_EQ(hand.hotSpot(), QPoint(1, 0));
    EXPECT_EQ(Find<QPushButton>("clearListButton").cursor().shape(), Qt::BitmapCursor);
}

TEST_F(StartUpTest, WithoutACursorFileTheHandIsThePlatformsPointingHand) {
    Open();
    EXPECT_EQ(Find<QPushButton>("addFilesButton").cursor().shape(), Qt::PointingHandCursor);
    // Without the file the window sets no cursor of its own; only its buttons get the pointing
    // hand.
    EXPECT_FALSE(window_->testAttribute(Qt::WA_SetCursor));
    EXPECT_TRUE(dialogs_.reports.empty());
}

// The failed read is reported with its start-up step. The buttons fall back to the pointing hand,
// and later steps, such as filling the output folder, still run.
TEST_F(StartUpTest, AnUnreadableCursorFileIsReportedAndTheWindowStillOpens) {
    WriteFile(QtPath(appFolder_, QStringLiteral("HAND-M.CUR")), "not a picture");
    Open();
    ASSERT_EQ(dialogs_.reports.size(), 1u);
    EXPECT_TRUE(dialogs_.reports[0].text.contains(
        QStringLiteral("in Maskwright2021/08/31.Form1.Form_Load at line 104")));
    EXPECT_EQ(Find<QPushButton>("addFilesButton").cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Find<QLineEdit>("outputFolderEdit").text(), DefaultOutputFolder());
}

TEST_F(StartUpTest, TheSkinFileIsAppliedAsAStyleSheetWhenPresent) {
    Open();
    // Without a skin file the style sheet stays empty and the window does not fill its own
    // background.
    EXPECT_TRUE(window_->styleSheet().isEmpty());
    EXPECT_FALSE(window_->autoFillBackground());

    // The first window is destroyed before the skin is written, so the second opening reads the
    // new file.
    window_.reset();
    const QByteArray sheet = "QPushButton { border-radius: 4px; }";
    WriteFile(QtPath(appFolder_, QStringLiteral("x/o.cjs")), sheet);
    MainWindow& window = Open();
    EXPECT_EQ(window.styleSheet(), QString::fromLatin1(sheet));
    // With a skin, the window's background takes the button colour from the palette.
    EXPECT_EQ(window.palette().color(QPalette::Window), window.palette().color(QPalette::Button));
    EXPECT_TRUE(dialogs_.reports.empty());
}

// The skin picks controls out by their object names: renaming a control without its rule would
// quietly give the Start button the plain look. Its face is the skin's dark blue, white bold
// caption, where a plain button stays light.
TEST_F(StartUpTest, TheSkinGivesTheStartButtonItsOwnLook) {
    QFile skin(QStringLiteral(VEILMARK_RESOURCES_DIR "/x/o.cjs"));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    WriteFile(QtPath(appFolder_, QStringLiteral("x/o.cjs")), skin.readAll());
    Open();
    ASSERT_TRUE(dialogs_.reports.empty());
    auto& start = Find<QPushButton>("startButton");
    auto& plain = Find<QPushButton>("clearListButton");
    // Left of the caption, inside the border.
    const auto face = [](QPushButton& button) {
        return button.grab().toImage().pixelColor(6, button.height() / 2);
    };
    // Lightness runs from 0 to 255: the start button must be below 128 and the plain button above
    // 192.
    EXPECT_LT(face(start).lightness(), 128) << face(start).name().toStdString();
    EXPECT_GT(face(plain).lightness(), 192) << face(plain).name().toStdString();
    EXPECT_TRUE(start.font().bold());
    EXPECT_FALSE(plain.font().bold());
}

}  // namespace
}  // namespace veilmark::test
