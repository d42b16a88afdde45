#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>

#include "app/app_title.h"
#include "app/button_origins.h"
#include "app/cursor_file.h"
#include "app/folders.h"
#include "app/main_window.h"
#include "app/sample_files.h"
#include "app/settings_store.h"
#include "app/skin.h"
#include "app/stored_boolean.h"
#include "engine/error_report.h"
#include "ui_main_window.h"

namespace veilmark {
namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kListColumnTwips = 7000;
constexpr char kHandCursorFile[] = "HAND-M.CUR";

int TwipsToPixels(int twips) {
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/veilmark-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace

void MainWindow::StartUp() {
    StepProcedure procedure(origin::kFormLoad, buttonReporter_);
    procedure.Step(100, [&] { ApplySkin(*this, appFolder_); });

    const QString handFile = InAppFolder(appFolder_, QString::fromLatin1(kHandCursorFile));
    bool handFileExists = false;
    procedure.Step(102, [&] { handFileExists = QFileInfo(handFile).isFile(); });
    if (handFileExists) {
        procedure.Step(104, [&] { pointer_.SetHandCursor(LoadCursorFile(handFile)); });
    }

    procedure.Step(108, [&] {
        if (settings_.Get(QStringLiteral("Snapshot")).isEmpty()) {
            SaveSampleSnapshot(settings_, appFolder_);
        }
    });

    procedure.Step(130, [&] {
        setWindowTitle(QString::fromLatin1(kDisplayName));
        setWindowIcon(ProgramIcon());
        SetAppTitle();
    });
    procedure.Step(132, [&] { ui_->fileList->SetFileListModel(&list_); });
    procedure.Step(
        134, [&] { ui_->fileList->header()->resizeSection(0, TwipsToPixels(kListColumnTwips)); });

    // Putting the text into the box writes it back, so a first start stores the desktop folder.
    procedure.Step(136, [&] {
        ui_->outputFolderEdit->setText(
            settings_.Get(QStringLiteral("Output Folder"), DefaultOutputFolder()));
    });

    // Both keys of a pair are read before either option is set: selecting the first writes the
    // whole pair, which would otherwise overwrite the second key before it is read.
    const QString storedChosenFolder =
        settings_.Get(QStringLiteral("Option1"), QStringLiteral("1"));
    const QString storedSourceFolder =
        settings_.Get(QStringLiteral("Option2"), QStringLiteral("0"));
    procedure.Step(138, [&] {
        SetOptionFromStore(*ui_->chosenFolderOption, QStringLiteral("Option1"), storedChosenFolder,
                           &MainWindow::OnOutputOptionClicked);
    });
    procedure.Step(140, [&] {
        SetOptionFromStore(*ui_->sourceFolderOption, QStringLiteral("Option2"), storedSourceFolder,
                           &MainWindow::OnOutputOptionClicked);
    });
    bool chosenFolder = true;
    procedure.Step(142, [&] { chosenFolder = ui_->chosenFolderOption->isChecked(); });
    procedure.Step(chosenFolder ? 144 : 146,
                   [&] { ui_->outputFolderFrame->setEnabled(chosenFolder); });

    const QString storedFullMask = settings_.Get(QStringLiteral("Option3"), QStringLiteral("1"));
    const QString storedShortMask = settings_.Get(QStringLiteral("Option4"), QStringLiteral("0"));
    procedure.Step(148, [&] {
        SetOptionFromStore(*ui_->fullMaskOption, QStringLiteral("Option3"), storedFullMask,
                           &MainWindow::OnMaskOptionClicked);
    });
    procedure.Step(150, [&] {
        SetOptionFromStore(*ui_->shortMaskOption, QStringLiteral("Option4"), storedShortMask,
                           &MainWindow::OnMaskOptionClicked);
    });
}

// Selecting an option runs its click handling, as a click would. A stored "False" selects
// nothing: the pair's other key decides, and a pair stored as two "False" keeps the design's
// choice rather than leave the run without one.
void MainWindow::SetOptionFromStore(QRadioButton& option, const QString& key, const QString& stored,
                                    void (MainWindow::*clickHandling)()) {
    if (ParseStoredBoolean(key, stored)) {
        option.setChecked(true);
        (this->*clickHandling)();
    }
}

}  // namespace veilmark
