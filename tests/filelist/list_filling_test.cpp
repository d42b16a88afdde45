/*
 * Tests ListFilling, which fills a FileListModel from a file dialog, from a folder pick with an
 * extension, from dropped paths and from the recorded sample files. Each test builds a ListFilling
 * over a temporary ListTree, fake dialogs, a settings store, a fake busy sign and two collecting
 * reporters: one for button failures and one for folder-scan failures. The fake dialogs record
 * what they were asked and answer from fields the test sets. Folder adds and drops finish
 * asynchronously, so tests call WaitForCollecting before reading the list. TearDown waits again,
 * so the busy sign is released and no scan report is left unchecked before the filler is
 * destroyed.
 */
#include "app/list_filling.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <stdexcept>

#include "app/sample_files.h"
#include "app/settings_store.h"
#include "engine/error_report.h"
#include "filelist/file_list_model.h"
#include "files/folder_scan.h"
#include "list_paths.h"
#include "tests/app/fake_dialogs.h"
#include "tests/support/qt_printing.h"
#include "tests/support/too_deep_chain.h"

namespace veilmark {
namespace {

using test::FakeBusySign;
using test::FakeDialogs;
using test::ListTree;
using test::MakeQtFolder;
using test::PathsOf;
using test::TooDeepChain;
using test::WriteQtFile;

// The exact text the extension input box must show, carriage returns included; the AddFolder tests
// compare it against each entry of dialogs_.inputs.
const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
// The exact question LoadSamples asks after every load, whether or not it added anything.
const QString kSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The window's ways of adding to the list, over a tree of files, fake boxes and fresh settings.
class ListFillingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the application's stored QSettings before each test, so values saved by an
        // earlier test cannot leak into this one.
        QSettings(QStringLiteral("Quorrel"), QStringLiteral("Veilmark")).clear();
        // The filler gets each collaborator by reference, plus the tree's app folder; LoadSamples
        // opens the Samples folder below that path, as YesOpensTheSamplesFolder checks.
        filling_ = std::make_unique<ListFilling>(list_, dialogs_, settings_, busy_, buttonReports_,
                                                 scanReports_, Path("app"));
    }

    void TearDown() override {
        // Waits first, so no collection is still running when filling_ is reset. The two checks
        // after it then see every busy hold released and no leftover scan report, which is why a
        // test that expects a scan report clears it itself.
        EXPECT_TRUE(WaitForCollecting());
        filling_.reset();
        EXPECT_EQ(busy_.held, 0);
        EXPECT_TRUE(scanReports_.reports.empty());
    }

    QString Path(const QString& relative) const { return tree_.Path(relative); }
    QStringList Paths(const QStringList& relative) const { return tree_.Paths(relative); }

    // The list as it shows, one readable path per entry.
    QStringList Listed() const {
        QStringList texts;
        // List positions run from 1 to Count(), so the loop is 1-based.
        for (int position = 1; position <= list_.Count(); ++position) {
            texts.append(list_.Text(position));
        }
        return texts;
    }

    // Waits until every collection asked for has arrived in the list.
    bool WaitForCollecting() {
        // Returns at once when nothing is pending, because a spy made then would wait the full
        // timeout for a signal that never comes.
        if (!filling_->IsCollecting()) {
            return true;
        }
        QSignalSpy finished(filling_.get(), &ListFilling::CollectingFinished);
        // Waits up to ten seconds and gives false on timeout, which callers turn into a failed
        // ASSERT.
        return finished.wait(10000);
    }

    // Sets both fake answers before the call, because AddFolder asks for the extension first and
    // the folder second; an empty answer to either stands for a cancelled box.
    void AddFolder(const QString& extension, const QString& folder) {
        dialogs_.inputAnswer = extension;
        dialogs_.folderAnswers = {folder};
        filling_->AddFolder();
    }

    ListTree tree_;
    FileListModel list_;
    FakeDialogs dialogs_;
    SettingsStore settings_;
    FakeBusySign busy_;
    CollectingReporter buttonReports_;
    CollectingReporter scanReports_;
    std::unique_ptr<ListFilling> filling_;
};

// Dialog order is kept and duplicates are not removed: b.txt, already listed, is appended again
// after c.txt.
TEST_F(ListFillingTest, AddFilesAppendsInTheDialogsOrder) {
    list_.Append("/x/b.txt");
    dialogs_.openFiles = [] { return QStringList{"/x/c.txt", "/x/b.txt", "/x/a.log"}; };
    filling_->AddFiles();
    EXPECT_EQ(Listed(), (QStringList{"/x/b.txt", "/x/c.txt", "/x/b.txt", "/x/a.log"}));
    EXPECT_EQ(dialogs_.openTitle,
              QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    // The captions as written, standing for what they mean here.
    EXPECT_EQ(dialogs_.openFilters,
              (QList<FileFilter>{{"Text Files (*.txt)", "*.txt*"}, {"All Files (*.*)", "*"}}));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
}

// Leaves openFiles unset, the cancelled case by the test's name; nothing may be added, shown or
// reported.
TEST_F(ListFillingTest, AddFilesCancelledAddsNothing) {
    filling_->AddFiles();
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(buttonReports_.reports.empty());
}

TEST_F(ListFillingTest, ASelectionTooLargeForTheDialogIsExplained) {
    // SelectionTooLarge turns into a message box pointing to the Add All button, not into an error
    // report.
    dialogs_.openFiles = []() -> QStringList { throw SelectionTooLarge("buffer too small"); };
    filling_->AddFiles();
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(dialogs_.messages,
              QStringList{"You've selected too many files to add.\r\rPlease try adding via the "
                          "\"Add All\" button."});
    EXPECT_TRUE(buttonReports_.reports.empty());
}

TEST_F(ListFillingTest, AFailingDialogIsReported) {
    // Any other exception from the dialog is reported once, under the AddFiles origin, with step
    // 100 and the exception's own text.
    dialogs_.openFiles = []() -> QStringList { throw std::runtime_error("no display"); };
    filling_->AddFiles();
    EXPECT_EQ(list_.Count(), 0);
    ASSERT_EQ(buttonReports_.reports.size(), std::size_t{1});
    EXPECT_EQ(buttonReports_.reports[0],
              (ErrorReport{std::string(origin::kAddFiles), 100, "no display"}));
}

struct ExtensionCase {
    const char* name;
    QString extension;
    QStringList expected;
};

class AddFolderTest : public ListFillingTest,
                      public ::testing::WithParamInterface<ExtensionCase> {};

// The list's existing entry stays first, and the tree's files follow level by level, sorted by
// name within each folder: top's files, then one's and two's, then one/deeper's. The ~lock.txt and
// .hidden.txt files do not appear in any row.
TEST_P(AddFolderTest, AddsTheTreeInLevelOrder) {
    const QString& extension = GetParam().extension;
    list_.Append("/already/there.txt");
    AddFolder(extension, Path("top"));
    // The busy sign is held from the folder pick until the last path is in the list.
    EXPECT_TRUE(busy_.IsBusy());  // from the pick until the last path is in
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_FALSE(busy_.IsBusy());
    EXPECT_EQ(Listed(), QStringList{"/already/there.txt"} + Paths(GetParam().expected));
    // On a fresh settings store the input box proposes txt, whatever extension the test then
    // answers.
    EXPECT_EQ(dialogs_.inputs, (QList<QStringList>{{kExtensionPrompt, "txt"}}));
    // The picker's proposal is empty because no LastFolder has been saved yet.
    EXPECT_EQ(dialogs_.folderPicks,
              (std::vector<std::pair<QString, QString>>{{"Please select folder:", ""}}));
    // Both answers are saved after a complete pick; the two cancelling tests below show what is
    // saved when a box is cancelled.
    EXPECT_EQ(settings_.Get("Extension"), extension);
    EXPECT_EQ(settings_.Get("LastFolder"), Path("top"));
}

INSTANTIATE_TEST_SUITE_P(Extensions, AddFolderTest,
                         ::testing::Values(ExtensionCase{"txt",
                                                         "txt",
                                                         {"top/a.txt", "top/b.txt", "top/one/c.txt",
                                                          "top/two/d.txt", "top/one/deeper/e.txt"}},
                                           ExtensionCase{"star_for_every_file",
                                                         "*",
                                                         {"top/a.txt", "top/b.txt", "top/notes.doc",
                                                          "top/one/c.txt", "top/two/d.txt",
                                                          "top/one/deeper/e.txt"}},
                                           ExtensionCase{"doc", "doc", {"top/notes.doc"}},
                                           ExtensionCase{"nothing_matches", "pdf", {}}),
                         [](const auto& row) { return std::string(row.param.name); });

// The second add proposes doc and top/one from the first. The list ends with only d.txt because
// top/one holds no doc file.
TEST_F(ListFillingTest, TheNextFolderAddProposesWhatWasChosenLast) {
    AddFolder("doc", Path("top/one"));
    ASSERT_TRUE(WaitForCollecting());
    AddFolder("txt", Path("top/two"));
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_EQ(dialogs_.inputs.last(), (QStringList{kExtensionPrompt, "doc"}));
    EXPECT_EQ(dialogs_.folderPicks.back(),
              (std::pair<QString, QString>{"Please select folder:", Path("top/one")}));
    EXPECT_EQ(Listed(), Paths({"top/two/d.txt"}));
}

// An empty extension answer is a cancel: the picker never opens, no Extension is saved, the
// earlier LastFolder stays, and no busy sign is begun.
TEST_F(ListFillingTest, CancellingTheExtensionChangesNothing) {
    settings_.Save("LastFolder", "/somewhere");
    AddFolder("", Path("top"));
    EXPECT_TRUE(dialogs_.folderPicks.empty());
    EXPECT_EQ(settings_.Get("Extension", "(absent)"), QStringLiteral("(absent)"));
    EXPECT_EQ(settings_.Get("LastFolder"), QStringLiteral("/somewhere"));
    EXPECT_EQ(busy_.begun, 0);
    EXPECT_EQ(list_.Count(), 0);
}

// Cancelling at the picker still saves the extension already given, but saves no folder and starts
// no collection.
TEST_F(ListFillingTest, CancellingThePickerKeepsOnlyTheExtension) {
    AddFolder("log", "");
    EXPECT_EQ(settings_.Get("Extension"), QStringLiteral("log"));
    EXPECT_EQ(settings_.Get("LastFolder", "(absent)"), QStringLiteral("(absent)"));
    EXPECT_EQ(busy_.begun, 0);
    EXPECT_EQ(list_.Count(), 0);
}

// The second add is issued while the first may still be collecting. Both hold the busy sign, so
// held is 2, and their files arrive in request order with nothing removed as a duplicate.
TEST_F(ListFillingTest, AFolderAddedTwiceGivesEveryFileTwice) {
    AddFolder("txt", Path("top/one"));
    AddFolder("txt", Path("top/one"));  // waits for the first
    EXPECT_EQ(busy_.held, 2);
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_EQ(Listed(), Paths({"top/one/c.txt", "top/one/deeper/e.txt", "top/one/c.txt",
                               "top/one/deeper/e.txt"}));
}

// A folder that does not exist gives an empty list and no button report; TearDown checks that the
// scan reported nothing either.
TEST_F(ListFillingTest, AVanishedFolderAddsNothingQuietly) {
    AddFolder("txt", Path("gone"));
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_TRUE(buttonReports_.reports.empty());
}

// Dropped paths are taken as given. A file starting with ~ is added even though folder adds skip
// such names, a folder expands in place in level order, and a missing file is left out without a
// message. The second drop queues behind the first, so top/two's file comes last.
TEST_F(ListFillingTest, DropsAddFilesAndFoldersInTheirOrder) {
    filling_->Drop(PathsOf(
        {Path("top/~lock.txt"), Path("top/one"), Path("missing.txt"), Path("top/notes.doc")}));
    EXPECT_TRUE(busy_.IsBusy());
    filling_->Drop(PathsOf({Path("top/two")}));
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_EQ(Listed(), Paths({"top/~lock.txt", "top/one/c.txt", "top/one/deeper/e.txt",
                               "top/notes.doc", "top/two/d.txt"}));
    EXPECT_TRUE(dialogs_.messages.isEmpty());
    EXPECT_TRUE(buttonReports_.reports.empty());
}

// Stop cancels both the folder add and the queued drop and releases every busy hold at once. A
// later drop starts fresh, so only its file ends up listed.
TEST_F(ListFillingTest, StopEndsTheCollectionAndTheBusySign) {
    AddFolder("*", Path("top"));
    filling_->Drop(PathsOf({Path("top/two")}));
    filling_->Stop();
    EXPECT_FALSE(filling_->IsCollecting());
    EXPECT_EQ(busy_.held, 0);
    filling_->Drop(PathsOf({Path("top/a.txt")}));
    ASSERT_TRUE(WaitForCollecting());
    EXPECT_EQ(Listed(), Paths({"top/a.txt"}));
}

// Every way in takes the name as the file system spells it, also where it is not UTF-8.
TEST_F(ListFillingTest, EveryWayInKeepsANameThatIsNotUtf8) {
    // The name holds a byte that is not valid UTF-8, so it is written through the byte-level
    // helper and kept as raw bytes.
    const QByteArray file = QByteArray::fromStdString(
        tree_.Folder().WriteFile("odd/caf\xE9.txt", "mail a@example.com\n"));
    const QByteArray folder = PathFromText(Path("odd"));
    AddFolder("txt", Path("odd"));
    ASSERT_TRUE(WaitForCollecting());
    // The drop passes raw bytes for both the file and its folder, which adds the file twice more.
    filling_->Drop({file, folder});
    ASSERT_TRUE(WaitForCollecting());
    // Qt's dialog hands the name back as text, the byte it could not decode replaced.
    const QString asQtReadsIt = ReadablePath(file);
    EXPECT_TRUE(asQtReadsIt.contains(QChar::ReplacementCharacter));
    dialogs_.openFiles = [&] { return QStringList{asQtReadsIt}; };
    filling_->AddFiles();
    // Four entries with the same byte path: one from the folder add, two from the drop, and one
    // recovered from the dialog's text.
    EXPECT_EQ(list_.Paths(), PathList(4, file));
    EXPECT_TRUE(buttonReports_.reports.empty());
}

// Two names that read the same, or none: the dialog's choice cannot be told, and says so.
TEST_F(ListFillingTest, ADialogNameThatCannotBeFoundAgainIsReported) {
    // The two files' names differ only in a byte that ReadablePath turns into the same replacement
    // character, so their text forms match and the dialog's choice is ambiguous.
    const QByteArray latin1 = QByteArray::fromStdString(
        tree_.Folder().WriteFile("twins/caf\xE9.txt", "mail a@example.com\n"));
    tree_.Folder().WriteFile("twins/caf\xE8.txt", "mail a@example.com\n");
    const QString plain = WriteQtFile(tree_.Folder(), "twins/plain.txt");
    const QString ambiguous = ReadablePath(latin1);
    // A text path containing a replacement character with no file behind it.
    const QString missing = Path(QStringLiteral("twins/gone\uFFFD.txt"));
    dialogs_.openFiles = [&] { return QStringList{ambiguous, plain, missing}; };
    filling_->AddFiles();
    // Only the plain file is added. The two choices that cannot be resolved are reported
    // separately, in selection order, with step 102 and the system's no such file message.
    EXPECT_EQ(Listed(), QStringList{plain});
    ASSERT_EQ(buttonReports_.reports.size(), std::size_t{2});
    for (const QString& chosen : {ambiguous, missing}) {
        // Reports come in selection order, so the ambiguous name's report is first and the missing
        // name's report is second.
        const auto& report = buttonReports_.reports[chosen == ambiguous ? 0 : 1];
        EXPECT_EQ(report, (ErrorReport{std::string(origin::kAddFiles), 102,
                                       "cannot find file " + chosen.toStdString() +
                                           ": No such file or directory"}));
    }
}

// The folder scan reports its own failures; a folder of the tree that cannot be listed is a
// failure of the button, as adding a folder reports it.
TEST_F(ListFillingTest, AFolderThatCannotBeListedIsTheButtonsFailure) {
    // TooDeepChain nests folders below root until the path passes the system limit. The scan then
    // fails to enter the deepest level and records that in its own reporter, while the add reports
    // a button failure.
    const QString root = MakeQtFolder(tree_.Folder(), "deep");
    const TooDeepChain chain(root.toStdString());
    AddFolder("txt", root);
    ASSERT_TRUE(WaitForCollecting());
    ASSERT_EQ(buttonReports_.reports.size(), std::size_t{1});
    const ErrorReport& report = buttonReports_.reports[0];
    EXPECT_EQ(report.origin, std::string(origin::kAddFolder));
    EXPECT_EQ(report.step, 114);
    EXPECT_NE(report.description.find("File name too long"), std::string::npos)
        << report.description;
    // The walk's own report of the folder it could not enter.
    ASSERT_EQ(scanReports_.reports.size(), std::size_t{1});
    EXPECT_EQ(scanReports_.reports[0].origin, std::string(origin::kFolderScan));
    // Cleared here because TearDown requires the scan reporter to be empty.
    scanReports_.reports.clear();
}

// The snapshot records the three files under app/Samples. Since letter.txt is already listed, the
// first load appends only the other two, by name, and the second load adds nothing. The question
// is asked on both loads, and with the default answer no folder is opened.
TEST_F(ListFillingTest, SamplesLoadOnceAndTheQuestionComesEveryTime) {
    SaveSampleSnapshot(settings_, Path("app"));
    const QStringList samples =
        Paths({"app/Samples/contacts.csv", "app/Samples/letter.txt", "app/Samples/log.log"});
    list_.Append(PathFromText(samples[1]));
    filling_->LoadSamples();
    EXPECT_EQ(Listed(), (QStringList{samples[1], samples[0], samples[2]}));
    filling_->LoadSamples();
    EXPECT_EQ(list_.Count(), 3);
    EXPECT_EQ(dialogs_.questions, (QStringList{kSamplesQuestion, kSamplesQuestion}));
    EXPECT_TRUE(dialogs_.openedFolders.isEmpty());
}

// With no snapshot nothing loads, yet the question is still asked, and a yes opens Samples below
// the app path given to the filler.
TEST_F(ListFillingTest, YesOpensTheSamplesFolder) {
    dialogs_.questionAnswer = true;
    filling_->LoadSamples();  // no record yet: nothing to add, the question all the same
    EXPECT_EQ(list_.Count(), 0);
    EXPECT_EQ(dialogs_.questions.size(), 1);
    EXPECT_EQ(dialogs_.openedFolders, QStringList{Path("app") + "/Samples"});
}

}  // namespace
}  // namespace veilmark
