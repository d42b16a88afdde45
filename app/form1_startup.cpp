#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>

#include "app/app_title.h"
#include "app/button_origins.h"
#include "app/cursor_file.h"
#include "app/folders.h"
#include "app/form1.h"
#include "app/sample_files.h"
#include "app/settings_store.h"
#include "app/skin.h"
#include "app/stored_boolean.h"
#include "engine/error_report.h"
#include "ui_form1.h"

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

void Form1::StartUp() {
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
    procedure.Step(132, [&] { ui_->ListView1->SetFileListModel(&list_); });
    procedure.Step(
        134, [&] { ui_->ListView1->header()->resizeSection(0, TwipsToPixels(kListColumnTwips)); });

    // Putting the text into the box writes it back, so a first start stores the desktop folder.
    procedure.Step(136, [&] {
        ui_->Text1->setText(settings_.Get(QStringLiteral("Output Folder"), DefaultOutputFolder()));
    });

    // Both keys of a pair are read before either option is set: selecting the first writes the
    // whole pair, which would otherwise overwrite the second key before it is read.
    const QString storedOption1 = settings_.Get(QStringLiteral("Option1"), QStringLiteral("1"));
    const QString storedOption2 = settings_.Get(QStringLiteral("Option2"), QStringLiteral("0"));
    procedure.Step(138, [&] {
        SetOptionFromStore(*ui_->Option1, QStringLiteral("Option1"), storedOption1,
                           &Form1::OnOutputOptionClicked);
    });
    procedure.Step(140, [&] {
        SetOptionFromStore(*ui_->Option2, QStringLiteral("Option2"), storedOption2,
                           &Form1::OnOutputOptionClicked);
    });
    bool chosenFolder = true;
    procedure.Step(142, [&] { chosenFolder = ui_->Option1->isChecked(); });
    procedure.Step(chosenFolder ? 144 : 146, [&] { ui_->Frame2->setEnabled(chosenFolder); });

    const QString storedOption3 = settings_.Get(QStringLiteral("Option3"), QStringLiteral("1"));
    const QString storedOption4 = settings_.Get(QStringLiteral("Option4"), QStringLiteral("0"));
    procedure.Step(148, [&] {
        SetOptionFromStore(*ui_->Option3, QStringLiteral("Option3"), storedOption3,
                           &Form1::OnMaskOptionClicked);
    });
    procedure.Step(150, [&] {
        SetOptionFromStore(*ui_->Option4, QStringLiteral("Option4"), storedOption4,
                           &Form1::OnMaskOptionClicked);
    });
}

// Selecting an option runs its click handling, as a click would. A stored "False" selects
// nothing: the pair's other key decides, and a pair stored as two "False" keeps the design's
// choice rather than leave the run without one.
void Form1::SetOptionFromStore(QRadioButton& option, const QString& key, const QString& stored,
                               void (Form1::*clickHandling)()) {
    if (ParseStoredBoolean(key, stored)) {
        option.setChecked(true);
        (this->*clickHandling)();
    }
}

}  // namespace veilmark
