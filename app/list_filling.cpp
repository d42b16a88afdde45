#include "app/list_filling.h"

#include "app/dialogs.h"
#include "app/sample_files.h"
#include "app/settings_store.h"
#include "filelist/file_list_model.h"
#include "filelist/folder_file_collector.h"

namespace veilmark {

namespace {

const QString kAddFilesTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
// The text filter also shows names whose extension only begins with "txt"; "All Files" means
// every file, also one without a dot in its name.
const QList<FileFilter> kAddFilesFilters = {
    {QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt*")},
    {QStringLiteral("All Files (*.*)"), QStringLiteral("*")},
};
const QString kTooManyFiles = QStringLiteral(
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kExtensionKey = QStringLiteral("Extension");
const QString kDefaultExtension = QStringLiteral("txt");
const QString kLastFolderKey = QStringLiteral("LastFolder");
const QString kPickFolderTitle = QStringLiteral("Please select folder:");
// The folder add's step that hands the walk to the collector; a failure of the walk is its.
constexpr int kCollectStep = 114;

const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

}  // namespace

ListFilling::ListFilling(FileListModel& list, Dialogs& dialogs, SettingsStore& settings,
                         BusySign& busy, Reporter& buttonReporter, Reporter& scanReporter,
                         const QString& appFolder, QObject* parent)
    : QObject(parent),
      list_(list),
      dialogs_(dialogs),
      settings_(settings),
      busy_(busy),
      buttonReporter_(buttonReporter),
      scanReporter_(scanReporter),
      appFolder_(appFolder),
      collector_(new FolderFileCollector(scanReporter_, this)) {
    connect(collector_, &FolderFileCollector::PathsFound, this,
            [this](const PathList& paths) { list_.AppendAll(paths); });
    connect(collector_, &FolderFileCollector::Failed, this, &ListFilling::OnCollectionFailed);
    connect(collector_, &FolderFileCollector::Finished, this, &ListFilling::OnCollectionFinished);
}

// The collector's own destructor would stop it too, but only after this object is gone; stopping
// here keeps its last events away from a half-destroyed receiver.
ListFilling::~ListFilling() {
    collector_->Stop();
}

void ListFilling::AddFiles() {
    StepProcedure procedure(origin::kAddFiles, buttonReporter_);
    QStringList chosen;
    bool tooMany = false;
    procedure.Step(100, [&] {
        try {
            chosen = dialogs_.OpenFiles(kAddFilesTitle, kAddFilesFilters);
        } catch (const SelectionTooLarge&) {
            tooMany = true;
        }
    });
    if (tooMany) {
        dialogs_.Message(kTooManyFiles);  // and nothing of that selection is added
        return;
    }
    // Qt hands the names back as text; each is found again as the file system spells it, and
    // one that cannot be is reported while the others are still added.
    PathList paths;
    for (const QString& path : chosen) {
        procedure.Step(102, [&] { paths.append(RecoverPathFromText(path)); });
    }
    procedure.Step(102, [&] { list_.AppendAll(paths); });
}

void ListFilling::AddFolder() {
    StepProcedure procedure(origin::kAddFolder, buttonReporter_);
    QString extension;
    procedure.Step(100, [&] {
        extension =
            dialogs_.InputText(kExtensionPrompt, settings_.Get(kExtensionKey, kDefaultExtension));
    });
    if (extension.isEmpty()) {
        return;
    }
    procedure.Step(104, [&] { settings_.Save(kExtensionKey, extension); });
    QString lastFolder;
    procedure.Step(106, [&] { lastFolder = settings_.Get(kLastFolderKey); });
    QString chosen;
    procedure.Step(108, [&] { chosen = dialogs_.PickFolder(kPickFolderTitle, lastFolder); });
    if (chosen.isEmpty()) {
        return;
    }
    procedure.Step(112, [&] { settings_.Save(kLastFolderKey, chosen); });
    // The extension is used as typed: "*" gives "*.*", every file.
    procedure.Step(kCollectStep, [&] {
        Enqueue(Collection{false,
                           RecoverPathFromText(chosen),
                           PathFromText(QStringLiteral("*.") + extension),
                           {}});
    });
}

void ListFilling::Drop(const PathList& paths) {
    if (!paths.isEmpty()) {
        Enqueue(Collection{true, {}, {}, paths});
    }
}

void ListFilling::LoadSamples() {
    StepProcedure procedure(origin::kLoadSamples, buttonReporter_);
    procedure.Step(100, [&] {
        list_.AppendAll(SamplesToLoad(settings_, list_.Paths()));
        // Asked every time, also when every sample was listed already.
        if (dialogs_.Question(kOpenSamplesQuestion)) {
            dialogs_.OpenFolder(RecordedSamplesFolder(settings_, SampleFoldersOf(appFolder_).own));
        }
    });
}

bool ListFilling::IsCollecting() const {
    return collecting_ || !waiting_.empty();
}

void ListFilling::Stop() {
    collector_->Stop();
    const std::size_t held = waiting_.size() + (collecting_ ? 1 : 0);
    waiting_.clear();
    collecting_ = false;
    for (std::size_t i = 0; i < held; ++i) {
        busy_.EndBusy();
    }
}

void ListFilling::Enqueue(Collection collection) {
    busy_.BeginBusy();
    waiting_.push_back(std::move(collection));
    StartNext();
}

void ListFilling::StartNext() {
    if (collecting_ || waiting_.empty()) {
        return;
    }
    const Collection next = std::move(waiting_.front());
    waiting_.pop_front();
    collecting_ = true;
    currentIsDrop_ = next.isDrop;
    if (next.isDrop) {
        collector_->StartDrop(next.dropped);
    } else {
        // A folder of the tree that cannot be listed is the button's failure, as the walk's
        // own failures are the folder scan's.
        collector_->StartFolder(next.root, next.pattern,
                                {origin::kAddFolder, kCollectStep, &buttonReporter_});
    }
}

void ListFilling::OnCollectionFinished() {
    collecting_ = false;
    busy_.EndBusy();
    if (waiting_.empty()) {
        emit CollectingFinished();
        return;
    }
    StartNext();
}

// A drop has no report of its own; a folder add reports as the button did.
void ListFilling::OnCollectionFailed(const QString& description) {
    if (!currentIsDrop_) {
        buttonReporter_.Report(
            ErrorReport{std::string(origin::kAddFolder), kCollectStep, description.toStdString()});
    }
}

}  // namespace veilmark
