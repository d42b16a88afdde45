/*
 * Builds the main window and wires its buttons, options, output folder box and file list to the
 * list filling, the run and the settings store; both close and destruction shut those down. Button
 * handlers run their work as numbered steps of a StepProcedure that reports through the button
 * reporter, titled "Application Error". Folder scans report through the scan reporter, titled with
 * the application title. Both reporters reach the window's thread through calls_. Option clicks
 * write their pair of settings keys, while toggles keep the run options current.
 */
#include "app/form1.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include "app/app_title.h"
#include "app/button_origins.h"
#include "app/cursor_file.h"
#include "app/desktop_keys.h"
#include "app/dialogs.h"
#include "app/folders.h"
#include "app/list_filling.h"
#include "app/mask_captions.h"
#include "app/settings_store.h"
#include "app/stored_boolean.h"
#include "app/window_run.h"
#include "engine/error_report.h"
#include "ui_form1.h"

namespace veilmark {
namespace {

// The list's tooltip over its entries and its empty space alike; an item view would otherwise
// look for a tooltip per entry and show nothing.
class WholeListToolTip final : public QObject {
public:
    WholeListToolTip(QWidget& list, QObject* parent) : QObject(parent), list_(list) {}

    // Every tooltip event on a watched viewport shows the list's one tooltip at the pointer; other
    // events pass on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), list_.toolTip(), &list_);
        // Returning true keeps the view from handling the tooltip event itself.
        return true;
    }

private:
    QWidget& list_;
};

}  // namespace

// The two reporters share calls_ and dialogs_ and differ only in the title their boxes carry.
Form1::Form1(Dialogs& dialogs, SettingsStore& settings, const QString& appFolder, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      settings_(settings),
      appFolder_(appFolder),
      ui_(std::make_unique<Ui::Form1>()),
      pointer_(*this),
      buttonReporter_(calls_, dialogs_, ReportTitle::ApplicationError),
      scanReporter_(calls_, dialogs_, ReportTitle::ApplicationTitle) {
    // setupUi must come first, because every later line reaches the controls through ui_.
    ui_->setupUi(this);
    ui_->Option3->setText(MaskOptionCaption(MaskMode::FullMask));
    ui_->Option4->setText(MaskOptionCaption(MaskMode::ShortMask));

    for (QWidget* button : {ui_->PushButton1, ui_->PushButton2, ui_->PushButton3, ui_->PushButton4,
                            ui_->PushButton5, ui_->PushButton6, ui_->PushButton7}) {
        pointer_.AddPushButton(*button);
    }
    pointer_.AddOwnPointer(*ui_->Text1);

    FileListView& listView = *ui_->ListView1;
    // The view asks the pointer whether work is under way; this is the same busy state that
    // ClearList checks.
    listView.SetBusyCheck([this] { return pointer_.IsBusy(); });
    // The list looks for its pointer beside the executable; an installed program keeps it in the
    // data folder.
    listView.SetDragCursor(
        CursorFileOr(InAppFolder(appFolder_, QStringLiteral("drag.ico")), listView.DragCursor()));
    // The first column keeps the width set at start-up instead of stretching over the rest of the
    // row.
    listView.header()->setStretchLastSection(false);
    // One filter serves both viewports; it is parented to the window, so it lives as long as the
    // window does.
    auto* toolTip = new WholeListToolTip(listView, this);
    listView.viewport()->installEventFilter(toolTip);
    listView.header()->viewport()->installEventFilter(toolTip);

    // The run counts the list through this callback, so it sees the entries as they are when it
    // asks.
    run_ = std::make_unique<WindowRun>(calls_, dialogs_, pointer_, *ui_->ProgressBar1, runOptions_,
                                       [this] { return list_.Count(); });
    // This must be built before ConnectControls, which connects buttons to slots of
    // filling_.get().
    filling_ = std::make_unique<ListFilling>(list_, dialogs_, settings_, pointer_, buttonReporter_,
                                             scanReporter_, appFolder_);
    ConnectControls();
    SetUpKeyboard();
}

Form1::~Form1() {
    // Stops the run and the list filling even when the window is destroyed without a close event.
    ShutDown();
}

void Form1::ConnectControls() {
    connect(ui_->PushButton1, &QPushButton::clicked, filling_.get(), &ListFilling::AddFiles);
    connect(ui_->PushButton2, &QPushButton::clicked, this, &Form1::StartAnonymizing);
    connect(ui_->PushButton3, &QPushButton::clicked, this, &Form1::PickOutputFolder);
    connect(ui_->PushButton4, &QPushButton::clicked, filling_.get(), &ListFilling::AddFolder);
    connect(ui_->PushButton5, &QPushButton::clicked, this, &Form1::RequestFeatures);
    connect(ui_->PushButton6, &QPushButton::clicked, this, &Form1::ClearList);
    connect(ui_->PushButton7, &QPushButton::clicked, filling_.get(), &ListFilling::LoadSamples);
    connect(ui_->ListView1, &FileListView::PathsDropped, filling_.get(), &ListFilling::Drop);

    // Clicks (and the arrow keys, which click) write the settings; the run follows every change
    // of the buttons, whoever makes it.
    connect(ui_->Option1, &QRadioButton::clicked, this, &Form1::OnOutputOptionClicked);
    connect(ui_->Option2, &QRadioButton::clicked, this, &Form1::OnOutputOptionClicked);
    connect(ui_->Option3, &QRadioButton::clicked, this, &Form1::OnMaskOptionClicked);
    connect(ui_->Option4, &QRadioButton::clicked, this, &Form1::OnMaskOptionClicked);
    // Only the second option of each pair drives runOptions_: its toggled signal fires on both
    // selection and deselection, which covers both choices.
    connect(ui_->Option2, &QRadioButton::toggled, this, [this](bool sourceFolder) {
        runOptions_.SetOutput(sourceFolder ? OutputMode::SourceFolder : OutputMode::ChosenFolder);
    });
    connect(ui_->Option4, &QRadioButton::toggled, this, [this](bool shortMask) {
        runOptions_.SetMask(shortMask ? MaskMode::ShortMask : MaskMode::FullMask);
    });
    // Every change of the box's text, typed or set by code, is saved and passed on to the run.
    connect(ui_->Text1, &QLineEdit::textChanged, this, &Form1::OnOutputFolderChanged);
}

void Form1::SetUpKeyboard() {
    for (QPushButton* button :
         {ui_->PushButton1, ui_->PushButton2, ui_->PushButton3, ui_->PushButton4, ui_->PushButton5,
          ui_->PushButton6, ui_->PushButton7}) {
        LetReturnPressButton(*button);
    }
    TabToSelectedOption(*ui_->Option3, *ui_->Option4);
    TabToSelectedOption(*ui_->Option1, *ui_->Option2);
}

bool Form1::RunInProgress() const {
    return run_->InProgress();
}

void Form1::ShutDown() {
    // Released first: a worker waiting for a box could not otherwise see the stop request.
    calls_.Close();
    // The run is stopped before the list filling; ShutDown runs on close and again on destruction.
    run_->Stop();
    filling_->Stop();
}

void Form1::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
}

// Escape stops a run as closing the window would, and the window stays. The controls leave
// Escape to the window, so it works wherever the focus is.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && run_->InProgress()) {
        run_->Stop();
        event->accept();
        return;
    }
    // Any other key, or Escape with no run in progress, gets QWidget's own handling.
    QWidget::keyPressEvent(event);
}

void Form1::OnOutputOptionClicked() {
    // Both keys of the pair are written on every click, so the stored pair matches the buttons
    // afterwards.
    settings_.Save(QStringLiteral("Option1"), BooleanText(ui_->Option1->isChecked()));
    settings_.Save(QStringLiteral("Option2"), BooleanText(ui_->Option2->isChecked()));
    // The output folder frame can be used only while Option1, the chosen-folder option, is
    // selected.
    ui_->Frame2->setEnabled(ui_->Option1->isChecked());
}

void Form1::OnMaskOptionClicked() {
    settings_.Save(QStringLiteral("Option3"), BooleanText(ui_->Option3->isChecked()));
    settings_.Save(QStringLiteral("Option4"), BooleanText(ui_->Option4->isChecked()));
}

void Form1::OnOutputFolderChanged(const QString& text) {
    settings_.Save(QStringLiteral("Output Folder"), text);
    // The settings keep the text as typed; the run gets it converted to a native path.
    runOptions_.SetOutputFolder(NativePath(PathFromText(text)));
}

void Form1::PickOutputFolder() {
    StepProcedure procedure(origin::kPickOutputFolder, buttonReporter_);
    QString folder;
    procedure.Step(100, [&] {
        folder = dialogs_.PickFolder(QStringLiteral("Please select folder:"),
                                     settings_.Get(QStringLiteral("LastFolderDot")));
    });
    // An empty answer means the picker was cancelled, and nothing is saved or changed.
    if (folder.isEmpty()) {
        return;
    }
    // The picked folder is remembered and becomes the start folder of the next pick.
    procedure.Step(104, [&] { settings_.Save(QStringLiteral("LastFolderDot"), folder); });
    bool endsInSeparator = false;
    // This step only decides the next step's number: "/" already ends in a separator and gives
    // step 110, while "/home/u" gives step 108. Both set the same text.
    procedure.Step(106, [&] { endsInSeparator = OutputFolderText(folder) == folder; });
    procedure.Step(endsInSeparator ? 110 : 108,
                   [&] { ui_->Text1->setText(OutputFolderText(folder)); });
}

void Form1::RequestFeatures() {
    StepProcedure procedure(origin::kFeatureRequest, buttonReporter_);
    procedure.Step(100, [&] {
        // The address is converted from UTF-8 with its explicit length, so it needs no terminating
        // null.
        dialogs_.Message(
            QStringLiteral("Please email %1 if you need additional features added here.")
                .arg(QString::fromUtf8(kSupportAddress.data(),
                                       static_cast<qsizetype>(kSupportAddress.size()))));
    });
}

void Form1::ClearList() {
    StepProcedure procedure(origin::kClearList, buttonReporter_);
    procedure.Step(100, [&] {
        // While work holds the busy sign, the click leaves the list unchanged and shows no
        // message.
        if (!pointer_.IsBusy()) {
            list_.Clear();
        }
    });
}

void Form1::StartAnonymizing() {
    // Unlike the other button handlers, this one runs no numbered step; it hands the list's paths
    // to the run.
    run_->Start(list_.Paths());
}

}  // namespace veilmark
