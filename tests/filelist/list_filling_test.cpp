#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "app/list_filling.h"
#include "app/sample_files.h"
#include "app/settings_store.h"
#include "engine/error_report.h"
#include "fake_dialogs.h"
#include "filelist/file_list_model.h"
#include "files/folder_scan.h"
#include "qt_test_main.h"
#include "temp_tree.h"

using veilmark::CollectingReporter;
using veilmark::FileListModel;
using veilmark::ListFilling;
using veilmark::SettingsStore;
using veilmark::test::ByteNamedFile;
using veilmark::test::FakeBusySign;
using veilmark::test::FakeDialogs;
using veilmark::test::TempTree;
using veilmark::test::TooDeepChain;

namespace {

const QString kExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");
const QString kSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

}  // namespace

class ListFillingTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir settingsFolder_;
    TempTree tree_;
    // Fresh for every test.
    FileListModel list_;
    FakeDialogs dialogs_;
    SettingsStore settings_;
    FakeBusySign busy_;
    CollectingReporter buttonReports_;
    CollectingReporter scanReports_;
    std::unique_ptr<ListFilling> filling_;

    // The list as it shows, one readable path per entry.
    QStringList Listed() const {
        QStringList texts;
        for (int position = 1; position <= list_.Count(); ++position) {
            texts.append(list_.Text(position));
        }
        return texts;
    }

    static veilmark::PathList Bytes(const QStringList& paths) {
        veilmark::PathList bytes;
        for (const QString& path : paths) {
            bytes.append(veilmark::PathFromText(path));
        }
        return bytes;
    }

    QStringList Paths(const QStringList& relative) const {
        QStringList paths;
        for (const QString& path : relative) {
            paths.append(tree_.Path(path));
        }
        return paths;
    }

    // Waits until every collection asked for has arrived in the list.
    bool WaitForCollecting() {
        if (!filling_->IsCollecting()) {
            return true;
        }
        QSignalSpy finished(filling_.get(), &ListFilling::CollectingFinished);
        return finished.wait(10000);
    }

    void AddFolder(const QString& extension, const QString& folder) {
        dialogs_.inputAnswer = extension;
        dialogs_.pickAnswer = folder;
        filling_->AddFolder();
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
        QVERIFY(tree_.IsValid());
        tree_.File("top/b.txt");
        tree_.File("top/a.txt");
        tree_.File("top/notes.doc");
        tree_.File("top/~lock.txt");
        tree_.File("top/.hidden.txt");
        tree_.File("top/one/c.txt");
        tree_.File("top/one/deeper/e.txt");
        tree_.File("top/two/d.txt");
        tree_.Folder("top/empty");
        tree_.File("app/Samples/letter.txt");
        tree_.File("app/Samples/contacts.csv");
        tree_.File("app/Samples/log.log");
    }

    void init() {
        QSettings(QStringLiteral("Quorrel"), QStringLiteral("Veilmark")).clear();
        list_.Clear();
        dialogs_ = FakeDialogs{};
        busy_ = FakeBusySign{};
        buttonReports_.reports.clear();
        scanReports_.reports.clear();
        filling_ = std::make_unique<ListFilling>(list_, dialogs_, settings_, busy_, buttonReports_,
                                                 scanReports_, tree_.Path("app"));
    }

    void cleanup() {
        QVERIFY(WaitForCollecting());
        filling_.reset();
        QCOMPARE(busy_.held, 0);
        QVERIFY(scanReports_.reports.empty());
    }

    void addFilesAppendsInTheDialogsOrder() {
        list_.Append("/x/b.txt");
        dialogs_.openFiles = [] { return QStringList{"/x/c.txt", "/x/b.txt", "/x/a.log"}; };
        filling_->AddFiles();
        QCOMPARE(Listed(), (QStringList{"/x/b.txt", "/x/c.txt", "/x/b.txt", "/x/a.log"}));
        QCOMPARE(dialogs_.openTitle,
                 QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
        // The captions as written, standing for what they mean here.
        QCOMPARE(dialogs_.openFilters,
                 (QList<veilmark::FileFilter>{{"Text Files (*.txt)", "*.txt*"},
                                              {"All Files (*.*)", "*"}}));
        QVERIFY(dialogs_.messages.isEmpty());
    }

    void addFilesCancelledAddsNothing() {
        filling_->AddFiles();
        QCOMPARE(list_.Count(), 0);
        QVERIFY(dialogs_.messages.isEmpty());
        QVERIFY(buttonReports_.reports.empty());
    }

    void aSelectionTooLargeForTheDialogIsExplained() {
        dialogs_.openFiles = []() -> QStringList {
            throw veilmark::SelectionTooLarge("buffer too small");
        };
        filling_->AddFiles();
        QCOMPARE(list_.Count(), 0);
        QCOMPARE(dialogs_.messages,
                 QStringList{"You've selected too many files to add.\r\rPlease try adding via the "
                             "\"Add All\" button."});
        QVERIFY(buttonReports_.reports.empty());
    }

    void aFailingDialogIsReported() {
        dialogs_.openFiles = []() -> QStringList { throw std::runtime_error("no display"); };
        filling_->AddFiles();
        QCOMPARE(list_.Count(), 0);
        QCOMPARE(buttonReports_.reports.size(), std::size_t{1});
        QCOMPARE(
            buttonReports_.reports[0],
            (veilmark::ErrorReport{std::string(veilmark::origin::kAddFiles), 100, "no display"}));
    }

    void addFolderAddsTheTreeInLevelOrder_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("txt") << "txt"
                             << QStringList{"top/a.txt", "top/b.txt", "top/one/c.txt",
                                            "top/two/d.txt", "top/one/deeper/e.txt"};
        QTest::newRow("* for every file")
            << "*" << QStringList{"top/a.txt",     "top/b.txt",     "top/notes.doc",
                                  "top/one/c.txt", "top/two/d.txt", "top/one/deeper/e.txt"};
        QTest::newRow("doc") << "doc" << QStringList{"top/notes.doc"};
        QTest::newRow("nothing matches") << "pdf" << QStringList{};
    }
    void addFolderAddsTheTreeInLevelOrder() {
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        list_.Append("/already/there.txt");
        AddFolder(extension, tree_.Path("top"));
        QVERIFY(busy_.IsBusy());  // from the pick until the last path is in
        QVERIFY(WaitForCollecting());
        QVERIFY(!busy_.IsBusy());
        QCOMPARE(Listed(), QStringList{"/already/there.txt"} + Paths(expected));
        QCOMPARE(dialogs_.inputs, (QList<QStringList>{{kExtensionPrompt, "txt"}}));
        QCOMPARE(dialogs_.picks, (QList<QStringList>{{"Please select folder:", ""}}));
        QCOMPARE(settings_.Get("Extension"), extension);
        QCOMPARE(settings_.Get("LastFolder"), tree_.Path("top"));
    }

    void theNextFolderAddProposesWhatWasChosenLast() {
        AddFolder("doc", tree_.Path("top/one"));
        QVERIFY(WaitForCollecting());
        AddFolder("txt", tree_.Path("top/two"));
        QVERIFY(WaitForCollecting());
        QCOMPARE(dialogs_.inputs.last(), (QStringList{kExtensionPrompt, "doc"}));
        QCOMPARE(dialogs_.picks.last(),
                 (QStringList{"Please select folder:", tree_.Path("top/one")}));
        QCOMPARE(Listed(), Paths({"top/two/d.txt"}));
    }

    void cancellingTheExtensionChangesNothing() {
        settings_.Save("LastFolder", "/somewhere");
        AddFolder("", tree_.Path("top"));
        QVERIFY(dialogs_.picks.isEmpty());
        QCOMPARE(settings_.Get("Extension", "(absent)"), QStringLiteral("(absent)"));
        QCOMPARE(settings_.Get("LastFolder"), QStringLiteral("/somewhere"));
        QCOMPARE(busy_.begun, 0);
        QCOMPARE(list_.Count(), 0);
    }

    void cancellingThePickerKeepsOnlyTheExtension() {
        AddFolder("log", "");
        QCOMPARE(settings_.Get("Extension"), QStringLiteral("log"));
        QCOMPARE(settings_.Get("LastFolder", "(absent)"), QStringLiteral("(absent)"));
        QCOMPARE(busy_.begun, 0);
        QCOMPARE(list_.Count(), 0);
    }

    void aFolderAddedTwiceGivesEveryFileTwice() {
        AddFolder("txt", tree_.Path("top/one"));
        AddFolder("txt", tree_.Path("top/one"));  // waits for the first
        QCOMPARE(busy_.held, 2);
        QVERIFY(WaitForCollecting());
        QCOMPARE(Listed(), Paths({"top/one/c.txt", "top/one/deeper/e.txt", "top/one/c.txt",
                                  "top/one/deeper/e.txt"}));
    }

    void aVanishedFolderAddsNothingQuietly() {
        AddFolder("txt", tree_.Path("gone"));
        QVERIFY(WaitForCollecting());
        QCOMPARE(list_.Count(), 0);
        QVERIFY(buttonReports_.reports.empty());
    }

    void dropsAddFilesAndFoldersInTheirOrder() {
        filling_->Drop(Bytes({tree_.Path("top/~lock.txt"), tree_.Path("top/one"),
                              tree_.Path("missing.txt"), tree_.Path("top/notes.doc")}));
        QVERIFY(busy_.IsBusy());
        filling_->Drop(Bytes({tree_.Path("top/two")}));
        QVERIFY(WaitForCollecting());
        QCOMPARE(Listed(), Paths({"top/~lock.txt", "top/one/c.txt", "top/one/deeper/e.txt",
                                  "top/notes.doc", "top/two/d.txt"}));
        QVERIFY(dialogs_.messages.isEmpty());
        QVERIFY(buttonReports_.reports.empty());
    }

    void stopEndsTheCollectionAndTheBusySign() {
        AddFolder("*", tree_.Path("top"));
        filling_->Drop(Bytes({tree_.Path("top/two")}));
        filling_->Stop();
        QVERIFY(!filling_->IsCollecting());
        QCOMPARE(busy_.held, 0);
        filling_->Drop(Bytes({tree_.Path("top/a.txt")}));
        QVERIFY(WaitForCollecting());
        QCOMPARE(Listed(), Paths({"top/a.txt"}));
    }

    // Every way in takes the name as the file system spells it, also where it is not UTF-8.
    void everyWayInKeepsANameThatIsNotUtf8() {
        const QByteArray folder = veilmark::PathFromText(tree_.Folder("odd"));
        const ByteNamedFile file(folder + "/caf\xE9.txt");
        QVERIFY(file.IsValid());
        AddFolder("txt", tree_.Path("odd"));
        QVERIFY(WaitForCollecting());
        filling_->Drop({file.Path(), folder});
        QVERIFY(WaitForCollecting());
        // Qt's dialog hands the name back as text, the byte it could not decode replaced.
        const QString asQtReadsIt = veilmark::ReadablePath(file.Path());
        QVERIFY(asQtReadsIt.contains(QChar::ReplacementCharacter));
        dialogs_.openFiles = [&] { return QStringList{asQtReadsIt}; };
        filling_->AddFiles();
        QCOMPARE(list_.Paths(), veilmark::PathList(4, file.Path()));
        QVERIFY(buttonReports_.reports.empty());
    }

    // Two names that read the same, or none: the dialog's choice cannot be told, and says so.
    void aDialogNameThatCannotBeFoundAgainIsReported() {
        const QByteArray folder = veilmark::PathFromText(tree_.Folder("twins"));
        const ByteNamedFile latin1(folder + "/caf\xE9.txt");
        const ByteNamedFile other(folder + "/caf\xE8.txt");
        const QString plain = tree_.File("twins/plain.txt");
        const QString ambiguous = veilmark::ReadablePath(latin1.Path());
        const QString missing = tree_.Path(QStringLiteral("twins/gone\uFFFD.txt"));
        dialogs_.openFiles = [&] { return QStringList{ambiguous, plain, missing}; };
        filling_->AddFiles();
        QCOMPARE(Listed(), QStringList{plain});
        QCOMPARE(buttonReports_.reports.size(), std::size_t{2});
        for (const QString& chosen : {ambiguous, missing}) {
            const auto& report = buttonReports_.reports[chosen == ambiguous ? 0 : 1];
            QCOMPARE(report, (veilmark::ErrorReport{std::string(veilmark::origin::kAddFiles), 102,
                                                    "cannot find file " + chosen.toStdString() +
                                                        ": No such file or directory"}));
        }
    }

    // The folder scan reports its own failures; a folder of the tree that cannot be listed is a
    // failure of the button, as adding a folder reports it.
    void aFolderThatCannotBeListedIsTheButtonsFailure() {
        const QString root = tree_.Folder("deep");
        const TooDeepChain chain(veilmark::PathFromText(root));
        AddFolder("txt", root);
        QVERIFY(WaitForCollecting());
        QCOMPARE(buttonReports_.reports.size(), std::size_t{1});
        const veilmark::ErrorReport& report = buttonReports_.reports[0];
        QCOMPARE(report.origin, std::string(veilmark::origin::kAddFolder));
        QCOMPARE(report.step, 114);
        QVERIFY2(report.description.find("File name too long") != std::string::npos,
                 report.description.c_str());
        // The walk's own report of the folder it could not enter.
        QCOMPARE(scanReports_.reports.size(), std::size_t{1});
        QCOMPARE(scanReports_.reports[0].origin, std::string(veilmark::origin::kFolderScan));
        scanReports_.reports.clear();
    }

    void samplesLoadOnceAndTheQuestionComesEveryTime() {
        veilmark::SaveSampleSnapshot(settings_, tree_.Path("app"));
        const QStringList samples =
            Paths({"app/Samples/contacts.csv", "app/Samples/letter.txt", "app/Samples/log.log"});
        list_.Append(veilmark::PathFromText(samples[1]));
        filling_->LoadSamples();
        QCOMPARE(Listed(), (QStringList{samples[1], samples[0], samples[2]}));
        filling_->LoadSamples();
        QCOMPARE(list_.Count(), 3);
        QCOMPARE(dialogs_.questions, (QStringList{kSamplesQuestion, kSamplesQuestion}));
        QVERIFY(dialogs_.openedFolders.isEmpty());
    }

    void yesOpensTheSamplesFolder() {
        dialogs_.questionAnswer = true;
        filling_->LoadSamples();  // no record yet: nothing to add, the question all the same
        QCOMPARE(list_.Count(), 0);
        QCOMPARE(dialogs_.questions.size(), 1);
        QCOMPARE(dialogs_.openedFolders, QStringList{tree_.Path("app") + "/Samples"});
    }
};

VEILMARK_QT_TEST_MAIN(ListFillingTest)
#include "list_filling_test.moc"
