#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "app/sample_files.h"
#include "app/settings_store.h"
#include "files/text_format.h"
#include "qt_test_main.h"
#include "temp_tree.h"

using veilmark::FolderIsWritable;
using veilmark::RecordedSamplesFolder;
using veilmark::SampleFolders;
using veilmark::SamplesToLoad;
using veilmark::SaveSampleSnapshot;
using veilmark::ScrambleText;
using veilmark::SettingsStore;
using veilmark::UnscrambleText;
using veilmark::test::TempTree;

namespace {

// From 255 down: a text that begins with code 1 is kept in another form.
QString EveryCodePageCharacter() {
    QString all;
    for (int code = 255; code >= 1; --code) {
        all.append(QChar(
            static_cast<char16_t>(veilmark::DecodeWindows1252(static_cast<unsigned char>(code)))));
    }
    return all;
}

}  // namespace

class SampleFilesTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir settingsFolder_;
    SettingsStore settings_;

    QString Record() const { return UnscrambleText(settings_.Get("Snapshot")); }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The samples to load beside a list of these paths, as readable paths.
    QStringList Load(const QStringList& listed) const {
        veilmark::PathList listedBytes;
        for (const QString& path : listed) {
            listedBytes.append(veilmark::PathFromText(path));
        }
        QStringList texts;
        for (const QByteArray& path : SamplesToLoad(settings_, listedBytes)) {
            texts.append(veilmark::ReadablePath(path));
        }
        return texts;
    }

private slots:
    void initTestCase() {
        QVERIFY(settingsFolder_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder_.path());
    }

    void init() { QSettings(QStringLiteral("Quorrel"), QStringLiteral("Veilmark")).clear(); }

    // Code plus key code, less 255 above 255; the key "tallowin" starts again after 8.
    void scramblesCodePageTextCharacterByCharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("empty") << "" << QList<int>{};
        QTest::newRow("the key wraps")
            << "AAAAAAAAA" << QList<int>{181, 162, 173, 173, 176, 184, 170, 175, 181};
        // Œ is 140 in the code page: 140 + 116 = 256 gives 1; ÿ: 255 + 97 = 352 gives 97.
        QTest::newRow("above 255 less 255") << QStringLiteral("Œÿ") << QList<int>{1, 97};
    }
    void scramblesCodePageTextCharacterByCharacter() {
        QFETCH(QString, text);
        QFETCH(QList<int>, codes);
        const QString scrambled = ScrambleText(text);
        QCOMPARE(scrambled.size(), codes.size());
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const int code = codes[i];
            // Windows-1252 codes of the scrambled characters; these tests stay in the ASCII
            // and Latin-1 parts where code and character are the same number.
            QCOMPARE(static_cast<int>(scrambled[i].unicode()), code);
        }
    }

    void everyTextComesBack_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("record of two paths")
            << "/opt/veilmark/Samples/a.txt|/opt/veilmark/Samples/b.csv";
        QTest::newRow("Windows-1252 letters")
            << QStringLiteral("C:\\Users\\Zoë\\Café €5 – “quoted”.txt");
        QTest::newRow("the five unassigned bytes")
            << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
        QTest::newRow("every code from 1 to 255") << EveryCodePageCharacter();
        QTest::newRow("a Cyrillic home folder")
            << QStringLiteral("/home/Пётр/Veilmark/Samples/Sample letter (ANSI).txt");
        QTest::newRow("beyond the basic plane") << QStringLiteral("/home/user/\U0001F600/a.txt");
        QTest::newRow("begins with the marker") << QStringLiteral("\u0001abc");
        QTest::newRow("holds a zero") << QStringLiteral("a") + QChar(0) + QStringLiteral("b\u00FF");
    }
    void everyTextComesBack() {
        QFETCH(QString, text);
        QCOMPARE(UnscrambleText(ScrambleText(text)), text);
    }

    void codePageTextKeepsItsLength() {
        const QString text = EveryCodePageCharacter();
        QCOMPARE(ScrambleText(text).size(), text.size());
    }

    void theSnapshotRecordsTheSamplesOnce() {
        TempTree app;
        app.File("Samples/b.txt");
        app.File("Samples/a.txt");
        app.File("Samples/.hidden");
        SaveSampleSnapshot(settings_, app.Root());
        const QString folder = app.Root() + "/Samples/";
        QCOMPARE(Record(), folder + ".hidden|" + folder + "a.txt|" + folder + "b.txt");
        app.File("Samples/c_Anonymized.txt");
        SaveSampleSnapshot(settings_, app.Root());
        QCOMPARE(Record(), folder + ".hidden|" + folder + "a.txt|" + folder + "b.txt");
        QCOMPARE(Load({}), (QStringList{folder + ".hidden", folder + "a.txt", folder + "b.txt"}));
    }

    void anEmptyOrMissingFolderIsLookedAtAgain() {
        TempTree app;
        SaveSampleSnapshot(settings_, app.Root());
        QCOMPARE(settings_.Get("Snapshot", "(absent)"), QString());
        app.Folder("Samples");
        SaveSampleSnapshot(settings_, app.Root());
        QCOMPARE(settings_.Get("Snapshot", "(absent)"), QString());
        app.File("Samples/a.txt");
        SaveSampleSnapshot(settings_, app.Root());
        QCOMPARE(Record(), app.Root() + "/Samples/a.txt");
    }

    void theLoaderSkipsMissingAndListedSamples() {
        TempTree app;
        const QString a = app.File("Samples/a.txt");
        const QString b = app.File("Samples/b.txt");
        const QString c = app.File("Samples/c.txt");
        SaveSampleSnapshot(settings_, app.Root());
        QVERIFY(QFile::remove(b));
        QCOMPARE(Load({}), (QStringList{a, c}));
        QCOMPARE(Load({c}), QStringList{a});
        // Listed means exactly this text, letter case included.
        QCOMPARE(Load({a.toUpper()}), (QStringList{a, c}));
    }

    void noRecordLoadsNothing() { QCOMPARE(Load({}), QStringList{}); }

    void everyPathComesBackByteForByte_data() {
        QTest::addColumn<QByteArray>("paths");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("code-page text") << QByteArray("/opt/Samples/a.txt|/opt/Samples/b.csv");
        QTest::newRow("UTF-8") << QByteArray("/home/\xD0\x9F\xD1\x91\xD1\x82\xD1\x80/a.txt");
        QTest::newRow("a Latin-1 name") << QByteArray("/srv/Samples/caf\xE9.txt|/srv/b.txt");
        QByteArray everyByte("/");
        for (int byte = 1; byte < 256; ++byte) {
            everyByte.append(static_cast<char>(byte));
        }
        QTest::newRow("every byte from 1 to 255") << everyByte;
    }
    void everyPathComesBackByteForByte() {
        QFETCH(QByteArray, paths);
        QCOMPARE(veilmark::UnscramblePaths(veilmark::ScramblePaths(paths)), paths);
    }

    void aSampleWhoseNameIsNotUtf8Loads() {
        TempTree app;
        const QByteArray samples = veilmark::PathFromText(app.Folder("Samples"));
        const veilmark::test::ByteNamedFile odd(samples + "/caf\xE9.txt");
        QVERIFY(odd.IsValid());
        SaveSampleSnapshot(settings_, app.Root());
        QCOMPARE(SamplesToLoad(settings_, {}), veilmark::PathList{odd.Path()});
        QCOMPARE(SamplesToLoad(settings_, {odd.Path()}), veilmark::PathList{});
    }

    // Installed, the samples stand in a folder the user cannot write, and a run that saves beside
    // its inputs would fail on every one of them: the user works on copies instead.
    void samplesOfAFolderThatCannotBeWrittenAreCopied() {
        TempTree tree;
        tree.File("app/Samples/b.txt", "second\n");
        tree.File("app/Samples/a.txt", "first\n");
        const QString edited = tree.File("home/Samples/b.txt", "the user's own change\n");
        const SampleFolders folders{tree.Path("app/Samples"), tree.Path("home/Samples")};
        SaveSampleSnapshot(settings_, folders,
                           [&](const QString& folder) { return folder != folders.own; });
        const QString a = folders.userCopy + "/a.txt";
        QCOMPARE(Record(), a + "|" + edited);
        QCOMPARE(Load({}), (QStringList{a, edited}));
        QCOMPARE(ReadAll(a), QByteArray("first\n"));
        QCOMPARE(ReadAll(edited), QByteArray("the user's own change\n"));
        QCOMPARE(QDir(folders.userCopy).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(QDir(folders.own).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(RecordedSamplesFolder(settings_, folders.own), folders.userCopy);
    }

    void aFailedCopyRecordsNothing() {
        TempTree tree;
        tree.File("app/Samples/a.txt");
        const QString notAFolder = tree.File("home");
        const SampleFolders folders{tree.Path("app/Samples"), notAFolder + "/Samples"};
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            SaveSampleSnapshot(settings_, folders, [](const QString&) { return false; }));
        QCOMPARE(settings_.Get("Snapshot", "(absent)"), QString("(absent)"));
    }

    void aWritableFolderKeepsItsSamples() {
        TempTree tree;
        const QString a = tree.File("app/Samples/a.txt");
        const SampleFolders folders{tree.Path("app/Samples"), tree.Path("home/Samples")};
        SaveSampleSnapshot(settings_, folders);
        QCOMPARE(Record(), a);
        QVERIFY(!QFileInfo::exists(folders.userCopy));
        QCOMPARE(RecordedSamplesFolder(settings_, "fallback"), folders.own);
    }

    void writableMeansAFileCanBeCreated() {
        TempTree tree;
        QVERIFY(FolderIsWritable(tree.Root()));
        QVERIFY(QDir(tree.Root()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // Refused even to root, which a read-only mode would not stop.
        QVERIFY(!FolderIsWritable(tree.File("a file") + "/Samples"));
        QVERIFY(!FolderIsWritable(tree.Path("missing")));
    }

    void nothingRecordedOpensTheFallback() {
        QCOMPARE(RecordedSamplesFolder(settings_, "/opt/veilmark/Samples"),
                 QString("/opt/veilmark/Samples"));
    }

    void samplesUnderANonAnsiFolderStillLoad() {
        TempTree home;
        const QString app = home.Folder(QStringLiteral("Пётр/Veilmark"));
        const QString letter = home.File(QStringLiteral("Пётр/Veilmark/Samples/письмо.txt"));
        SaveSampleSnapshot(settings_, app);
        QCOMPARE(Load({}), QStringList{letter});
    }
};

VEILMARK_QT_TEST_MAIN(SampleFilesTest)
#include "sample_files_test.moc"
