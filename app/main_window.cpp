/*
 * Builds the main window from the generated form, sends the fill buttons and list drops to
 * ListFilling and the start button to WindowRun, and passes each option change both to the
 * settings store and to the RunOptionsSnapshot a run reads. The header declares list_, calls_,
 * pointer_, runOptions_ and both reporters before run_ and filling_, so the references the
 * constructor hands those two are already built. The slots for the other buttons wrap their work
 * in numbered StepProcedure steps, which report a failing step through buttonReporter_. ShutDown
 * runs both on close and in the destructor.
 */
#include "app/main_window.h"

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
#include "ui_main_window.h"

namespace veilmark {
namespace {

// The list's tooltip over its entries and its empty space alike; an item view would otherwise
// look for a tooltip per entry and show nothing.
class WholeListToolTip final : public QObject {
public:
    // The filter keeps a reference to the list; the parent passed in owns the filter.
    WholeListToolTip(QWidget& list, QObject* parent) : QObject(parent), list_(list) {}

    // Only tooltip events are handled here; every other event goes on through the base filter
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) {
            return QObject::eventFilter(watched, event);
        }
        const auto* help = static_cast<QHelpEvent*>(event);
        // Returning true below consumes the event, so the view never runs its own per-entry
        // tooltip lookup that would show nothing.
        QToolTip::showText(help->globalPos(), list_.toolTip(), &list_);
        return true;
    }

private:
    QWidget& list_;
};

}  // namespace

// The two reporters differ only in the title their boxes carry, and both reach the dialogs through
// calls_.
MainWindow::MainWindow(Dialogs& dialogs, SettingsStore& settings, const QString& appFolder,
                       QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      settings_(settings),
      appFolder_(appFolder),
      ui_(std::make_unique<Ui::MainWindow>()),
      pointer_(*this),
      buttonReporter_(calls_, dialogs_, ReportTitle::ApplicationError),
      scanReporter_(calls_, dialogs_, ReportTitle::ApplicationTitle) {
    // Must come before anything touches ui_, because every widget pointer in it is filled in here.
    ui_->setupUi(this);
    // The captions are built from the mask code itself, so they show what each option actually
    // produces.
    ui_->fullMaskOption->setText(MaskOptionCaption(MaskMode::FullMask));
    ui_->shortMaskOption->setText(MaskOptionCaption(MaskMode::ShortMask));

    // These are the same seven buttons that SetUpKeyboard lists, so a button added to the form has
    // to go into both lists.
    for (QWidget* button :
         {ui_->addFilesButton, ui_->startButton, ui_->pickOutputFolderButton, ui_->addFolderButton,
          ui_->featureRequestButton, ui_->clearListButton, ui_->loadSamplesButton}) {
        pointer_.AddPushButton(*button);
    }
    pointer_.AddOwnPointer(*ui_->outputFolderEdit);

    FileListView& listView = *ui_->fileList;
    // This is the same busy check that ClearList makes, so the list and the Clear button agree on
    // when the window is busy.
    listView.SetBusyCheck([this] { return pointer_.IsBusy(); });
    // The list looks for its pointer beside the executable; an installed program keeps it in the
    // data folder.
    listView.SetDragCursor(
        CursorFileOr(InAppFolder(appFolder_, QStringLiteral("drag.ico")), listView.DragCursor()));
    // Turned off so that column 0 keeps the width StartUp gives it rather than stretching.
    listView.header()->setStretchLastSection(false);
    // A single filter serves both viewports, and the window owns it as its parent.
    auto* toolTip = new WholeListToolTip(listView, this);
    listView.viewport()->installEventFilter(toolTip);
    listView.header()->viewport()->installEventFilter(toolTip);

    // The count callback reads list_ each time it is called, so the run sees the list as it is at
    // that moment.
    run_ = std::make_unique<WindowRun>(calls_, dialogs_, pointer_, *ui_->progressBar, runOptions_,
                                       [this] { return list_.Count(); });
    filling_ = std::make_unique<ListFilling>(list_, dialogs_, settings_, pointer_, buttonReporter_,
                                             scanReporter_, appFolder_);
    // Must follow the creation of filling_, because several connections target filling_.get().
    ConnectControls();
    SetUpKeyboard();
}

MainWindow::~MainWindow() {
    // Stops the workers and releases any waiting ones while every member is still alive.
    ShutDown();
}

void MainWindow::ConnectControls() {
    // The fill buttons connect straight to ListFilling, and the window keeps no slot of its own
    // for them.
    connect(ui_->addFilesButton, &QPushButton::clicked, filling_.get(), &ListFilling::AddFiles);
    connect(ui_->startButton, &QPushButton::clicked, this, &MainWindow::StartAnonymizing);
    connect(ui_->pickOutputFolderButton, &QPushButton::clicked, this,
            &MainWindow::PickOutputFolder);
    connect(ui_->addFolderButton, &QPushButton::clicked, filling_.get(), &ListFilling::AddFolder);
    connect(ui_->featureRequestButton, &QPushButton::clicked, this, &MainWindow::RequestFeatures);
    connect(ui_->clearListButton, &QPushButton::clicked, this, &MainWindow::ClearList);
    connect(ui_->loadSamplesButton, &QPushButton::clicked, filling_.get(),
            &ListFilling::LoadSamples);
    // Folders and files dropped on the list take the same path through ListFilling that the folder
    // button uses.
    connect(ui_->fileList, &FileListView::PathsDropped, filling_.get(), &ListFilling::Drop);

    // Clicks (and the arrow keys, which click) write the settings; the run follows every change
    // of the buttons, whoever makes it.
    connect(ui_->chosenFolderOption, &QRadioButton::clicked, this,
            &MainWindow::OnOutputOptionClicked);
    connect(ui_->sourceFolderOption, &QRadioButton::clicked, this,
            &MainWindow::OnOutputOptionClicked);
    connect(ui_->fullMaskOption, &QRadioButton::clicked, this, &MainWindow::OnMaskOptionClicked);
    connect(ui_->shortMaskOption, &QRadioButton::clicked, this, &MainWindow::OnMaskOptionClicked);
    // Only the second option of each pair is watched: the two are exclusive, so its toggled(false)
    // means the first option is now selected.
    connect(ui_->sourceFolderOption, &QRadioButton::toggled, this, [this](bool sourceFolder) {
        runOptions_.SetOutput(sourceFolder ? OutputMode::SourceFolder : OutputMode::ChosenFolder);
    });
    connect(ui_->shortMaskOption, &QRadioButton::toggled, this, [this](bool shortMask) {
        runOptions_.SetMask(shortMask ? MaskMode::ShortMask : MaskMode::FullMask);
    });
    // textChanged also fires for setText, so a folder put into the box by code is saved and handed
    // to the run as well.
    connect(ui_->outputFolderEdit, &QLineEdit::textChanged, this,
            &MainWindow::OnOutputFolderChanged);
}

void MainWindow::SetUpKeyboard() {
    for (QPushButton* button :
         {ui_->addFilesButton, ui_->startButton, ui_->pickOutputFolderButton, ui_->addFolderButton,
          ui_->featureRequestButton, ui_->clearListButton, ui_->loadSamplesButton}) {
        LetReturnPressButton(*button);
    }
    TabToSelectedOption(*ui_->fullMaskOption, *ui_->shortMaskOption);
    TabToSelectedOption(*ui_->chosenFolderOption, *ui_->sourceFolderOption);
}

bool MainWindow::RunInProgress() const {
    return run_->InProgress();
}

void MainWindow::ShutDown() {
    // Released first: a worker waiting for a box could not otherwise see the stop request.
    calls_.Close();
    run_->Stop();
    filling_->Stop();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    ShutDown();
    event->accept();
}

// Escape stops a run as closing the window would, and the window stays. The controls leave
// Escape to the window, so it works wherever the focus is.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed only while a run is going; otherwise it reaches the default handling.
    if (event->key() == Qt::Key_Escape && run_->InProgress()) {
        run_->Stop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::OnOutputOptionClicked() {
    // Both keys of the pair are rewritten on every click, so the stored pair always mirrors the
    // two buttons.
    settings_.Save(QStringLiteral("Option1"), BooleanText(ui_->chosenFolderOption->isChecked()));
    settings_.Save(QStringLiteral("Option2"), BooleanText(ui_->sourceFolderOption->isChecked()));
    // The output folder controls are usable only while the chosen-folder option is selected.
    ui_->outputFolderFrame->setEnabled(ui_->chosenFolderOption->isChecked());
}

void MainWindow::OnMaskOptionClicked() {
    settings_.Save(QStringLiteral("Option3"), BooleanText(ui_->fullMaskOption->isChecked()));
    settings_.Save(QStringLiteral("Option4"), BooleanText(ui_->shortMaskOption->isChecked()));
}

void MainWindow::OnOutputFolderChanged(const QString& text) {
    settings_.Save(QStringLiteral("Output Folder"), text);
    // The run reads this folder as a native path through the snapshot, never from the widget.
    runOptions_.SetOutputFolder(NativePath(PathFromText(text)));
}

void MainWindow::PickOutputFolder() {
    StepProcedure procedure(origin::kPickOutputFolder, buttonReporter_);
    QString folder;
    procedure.Step(100, [&] {
        folder = dialogs_.PickFolder(QStringLiteral("Please select folder:"),
                                     settings_.Get(QStringLiteral("LastFolderDot")));
    });
    // An empty result means the picker was cancelled, so neither the settings nor the box change.
    if (folder.isEmpty()) {
        return;
    }
    procedure.Step(104, [&] { settings_.Save(QStringLiteral("LastFolderDot"), folder); });
    bool endsInSeparator = false;
    // True when OutputFolderText leaves the folder unchanged; it decides only which step number
    // the next step reports under, since both branches set the same text.
    procedure.Step(106, [&] { endsInSeparator = OutputFolderText(folder) == folder; });
    procedure.Step(endsInSeparator ? 110 : 108,
                   [&] { ui_->outputFolderEdit->setText(OutputFolderText(folder)); });
}

void MainWindow::RequestFeatures() {
    StepProcedure procedure(origin::kFeatureRequest, buttonReporter_);
    procedure.Step(100, [&] {
        dialogs_.Message(
            QStringLiteral("Please email %1 if you need additional features added here.")
                .arg(QString::fromUtf8(kSupportAddress.data(),
                                       static_cast<qsizetype>(kSupportAddress.size()))));
    });
}

void MainWindow::ClearList() {
    StepProcedure procedure(origin::kClearList, buttonReporter_);
    procedure.Step(100, [&] {
        // A click while the window is busy does nothing, so the list never empties under a fill or
        // a run in progress.
        if (!pointer_.IsBusy()) {
            list_.Clear();
        }
    });
}

void MainWindow::StartAnonymizing() {
    // The run gets the list's paths as they stand at the click.
    run_->Start(list_.Paths());
}

}  // namespace veilmark
