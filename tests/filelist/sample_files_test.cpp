/*
 * Tests the sample-files support. It covers a scrambled snapshot of the Samples folder kept under
 * the settings key Snapshot, and the scramble and unscramble functions for text and for path
 * bytes. It also covers SamplesToLoad, which picks the recorded samples a list still lacks, and
 * the copying of samples out of a folder that cannot be written. Once a snapshot holds a record,
 * SaveSampleSnapshot leaves it alone; SamplesToLoad and RecordedSamplesFolder read it back. Each
 * fixture test starts from cleared settings and builds its folders in a TempFolder.
 */
#include "app/sample_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <stdexcept>

#include "app/settings_store.h"
#include "files/text_format.h"
#include "list_paths.h"
#include "tests/support/qt_printing.h"
#include "tests/support/qt_temp_folder.h"

namespace veilmark {
namespace {

using test::MakeQtFolder;
using test::PathsOf;
using test::QtPath;
using test::TempFolder;
using test::WriteQtFile;

// From 255 down: a text that begins with code 1 is kept in another form.
QString EveryCodePageCharacter() {
    QString all;
    // The descending order puts code 255 first and code 1 last. DecodeWindows1252 maps each code
    // to its Unicode character.
    for (int code = 255; code >= 1; --code) {
        all.append(
            QChar(static_cast<char16_t>(DecodeWindows1252(static_cast<unsigned char>(code)))));
    }
    return all;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // Returns a marker instead of failing, so a missing file shows up in the comparison itself.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Fresh settings for every test.
class SampleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the stored settings so no earlier Snapshot record is seen.
        QSettings(QStringLiteral("Quorrel"), QStringLiteral("Veilmark")).clear();
    }

    // The stored snapshot is scrambled; this gives back the plain record, with paths joined by |.
    QString Record() const { return UnscrambleText(settings_.Get("Snapshot")); }

    // The samples to load beside a list of these paths, as readable paths.
    QStringList Load(const QStringList& listed) const {
        QStringList texts;
        // SamplesToLoad takes the listed paths as bytes and returns the recorded samples that are
        // not among them.
        for (const QByteArray& path : SamplesToLoad(settings_, PathsOf(listed))) {
            texts.append(ReadablePath(path));
        }
        return texts;
    }

    SettingsStore settings_;
};

struct ScrambleCase {
    const char* name;
    QString text;
    QList<int> codes;
};

// Code plus key code, less 255 above 255; the key "tallowin" starts again after 8.
class ScrambleTest : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(ScrambleTest, ScramblesCodePageTextCharacterByCharacter) {
    const QList<int>& codes = GetParam().codes;
    // Each character is scrambled on its own, so the output has one character per input character.
    const QString scrambled = ScrambleText(GetParam().text);
    ASSERT_EQ(scrambled.size(), codes.size());
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // Windows-1252 codes of the scrambled characters; these tests stay in the ASCII and
        // Latin-1 parts where code and character are the same number.
        EXPECT_EQ(static_cast<int>(scrambled[i].unicode()), codes[i]) << "at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ScrambleTest,
    ::testing::Values(
        ScrambleCase{"empty", "", {}},
        ScrambleCase{"the_key_wraps", "AAAAAAAAA", {181, 162, 173, 173, 176, 184, 170, 175, 181}},
        // Œ is 140 in the code page: 140 + 116 = 256 gives 1; ÿ: 255 + 97 = 352
        // gives 97.
        ScrambleCase{"above_255_less_255", QStringLiteral("Œÿ"), {1, 97}}),
    [](const auto& row) { return std::string(row.param.name); });

struct RoundTripCase {
    const char* name;
    QString text;
};

class TextRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TextRoundTripTest, EveryTextComesBack) {
    EXPECT_EQ(UnscrambleText(ScrambleText(GetParam().text)), GetParam().text);
}

// These texts reach past the code page: Cyrillic, a character outside the basic plane, a text
// starting with code 1 and one holding a zero character must all come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRoundTripTest,
    ::testing::Values(
        RoundTripCase{"empty", ""},
        RoundTripCase{"record_of_two_paths",
                      "/opt/veilmark/Samples/a.txt|/opt/veilmark/Samples/b.csv"},
        RoundTripCase{"Windows_1252_letters",
                      QStringLiteral("C:\\Users\\Zoë\\Café €5 – “quoted”.txt")},
        RoundTripCase{"the_five_unassigned_bytes",
                      QStringLiteral("\u0081\u008D\u008F\u0090\u009D")},
        RoundTripCase{"every_code_from_1_to_255", EveryCodePageCharacter()},
        RoundTripCase{"a_Cyrillic_home_folder",
                      QStringLiteral("/home/Пётр/Veilmark/Samples/Sample letter (ANSI).txt")},
        RoundTripCase{"beyond_the_basic_plane", QStringLiteral("/home/user/\U0001F600/a.txt")},
        RoundTripCase{"begins_with_the_marker", QStringLiteral("\u0001abc")},
        RoundTripCase{"holds_a_zero", QStringLiteral("a") + QChar(0) + QStringLiteral("b\u00FF")}),
    [](const auto& row) { return std::string(row.param.name); });

// The length is kept for code-page text; the other round-trip texts are not held to this.
TEST(SampleScrambling, CodePageTextKeepsItsLength) {
    const QString text = EveryCodePageCharacter();
    EXPECT_EQ(ScrambleText(text).size(), text.size());
}

// Hidden files are recorded too, and names are sorted. Once a record exists, a second snapshot
// leaves it as it is, so the later c_Anonymized.txt is not added.
TEST_F(SampleFilesTest, TheSnapshotRecordsTheSamplesOnce) {
    const TempFolder app;
    WriteQtFile(app, "Samples/b.txt");
    WriteQtFile(app, "Samples/a.txt");
    WriteQtFile(app, "Samples/.hidden");
    SaveSampleSnapshot(settings_, QtPath(app));
    const QString folder = QtPath(app) + "/Samples/";
    EXPECT_EQ(Record(), folder + ".hidden|" + folder + "a.txt|" + folder + "b.txt");
    WriteQtFile(app, "Samples/c_Anonymized.txt");
    SaveSampleSnapshot(settings_, QtPath(app));
    EXPECT_EQ(Record(), folder + ".hidden|" + folder + "a.txt|" + folder + "b.txt");
    EXPECT_EQ(Load({}), (QStringList{folder + ".hidden", folder + "a.txt", folder + "b.txt"}));
}

// With no Samples folder, or an empty one, Snapshot holds an empty value rather than a record. A
// later call still looks again and records a.txt once the file exists.
TEST_F(SampleFilesTest, AnEmptyOrMissingFolderIsLookedAtAgain) {
    const TempFolder app;
    SaveSampleSnapshot(settings_, QtPath(app));
    EXPECT_EQ(settings_.Get("Snapshot", "(absent)"), QString());
    MakeQtFolder(app, "Samples");
    SaveSampleSnapshot(settings_, QtPath(app));
    EXPECT_EQ(settings_.Get("Snapshot", "(absent)"), QString());
    WriteQtFile(app, "Samples/a.txt");
    SaveSampleSnapshot(settings_, QtPath(app));
    EXPECT_EQ(Record(), QtPath(app) + "/Samples/a.txt");
}

// A removed sample is skipped at load time. Listed paths are matched exactly, so an upper-cased
// listing hides nothing.
TEST_F(SampleFilesTest, TheLoaderSkipsMissingAndListedSamples) {
    const TempFolder app;
    const QString a = WriteQtFile(app, "Samples/a.txt");
    const QString b = WriteQtFile(app, "Samples/b.txt");
    const QString c = WriteQtFile(app, "Samples/c.txt");
    SaveSampleSnapshot(settings_, QtPath(app));
    ASSERT_TRUE(QFile::remove(b));
    EXPECT_EQ(Load({}), (QStringList{a, c}));
    EXPECT_EQ(Load({c}), QStringList{a});
    // Listed means exactly this text, letter case included.
    EXPECT_EQ(Load({a.toUpper()}), (QStringList{a, c}));
}

TEST_F(SampleFilesTest, NoRecordLoadsNothing) {
    EXPECT_EQ(Load({}), QStringList{});
}

QByteArray EveryByte() {
    // Starts with / and then holds every byte from 1 to 255, zero left out, including | and bytes
    // that are not valid UTF-8.
    QByteArray everyByte("/");
    for (int byte = 1; byte < 256; ++byte) {
        everyByte.append(static_cast<char>(byte));
    }
    return everyByte;
}

struct PathRoundTripCase {
    const char* name;
    QByteArray paths;
};

class PathRoundTripTest : public ::testing::TestWithParam<PathRoundTripCase> {};

TEST_P(PathRoundTripTest, EveryPathComesBackByteForByte) {
    EXPECT_EQ(UnscramblePaths(ScramblePaths(GetParam().paths)), GetParam().paths);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathRoundTripTest,
    ::testing::Values(PathRoundTripCase{"empty", QByteArray()},
                      PathRoundTripCase{"code_page_text", "/opt/Samples/a.txt|/opt/Samples/b.csv"},
                      PathRoundTripCase{"UTF_8", "/home/\xD0\x9F\xD1\x91\xD1\x82\xD1\x80/a.txt"},
                      PathRoundTripCase{"a_Latin_1_name", "/srv/Samples/caf\xE9.txt|/srv/b.txt"},
                      PathRoundTripCase{"every_byte_from_1_to_255", EveryByte()}),
    [](const auto& row) { return std::string(row.param.name); });

// A sample whose name is not UTF-8 is recorded and returned with its exact bytes, and listing
// those bytes hides it.
TEST_F(SampleFilesTest, ASampleWhoseNameIsNotUtf8Loads) {
    const TempFolder app;
    const QByteArray odd =
        QByteArray::fromStdString(app.WriteFile("Samples/caf\xE9.txt", "mail a@example.com\n"));
    SaveSampleSnapshot(settings_, QtPath(app));
    EXPECT_EQ(SamplesToLoad(settings_, {}), PathList{odd});
    EXPECT_EQ(SamplesToLoad(settings_, {odd}), PathList{});
}

// Installed, the samples stand in a folder the user cannot write, and a run that saves beside
// its inputs would fail on every one of them: the user works on copies instead.
TEST_F(SampleFilesTest, SamplesOfAFolderThatCannotBeWrittenAreCopied) {
    const TempFolder tree;
    WriteQtFile(tree, "app/Samples/b.txt", "second\n");
    WriteQtFile(tree, "app/Samples/a.txt", "first\n");
    const QString edited = WriteQtFile(tree, "home/Samples/b.txt", "the user's own change\n");
    // The check passed in reports the own folder as not writable, which forces the copy into
    // userCopy.
    const SampleFolders folders{QtPath(tree, "app/Samples"), QtPath(tree, "home/Samples")};
    SaveSampleSnapshot(settings_, folders,
                       [&](const QString& folder) { return folder != folders.own; });
    const QString a = folders.userCopy + "/a.txt";
    // a.txt is copied into userCopy. The b.txt already there is kept, not overwritten, and the
    // record points at the copies.
    EXPECT_EQ(Record(), a + "|" + edited);
    EXPECT_EQ(Load({}), (QStringList{a, edited}));
    EXPECT_EQ(ReadAll(a), QByteArray("first\n"));
    EXPECT_EQ(ReadAll(edited), QByteArray("the user's own change\n"));
    // Only files are compared; copying leaves the own folder unchanged.
    EXPECT_EQ(QDir(folders.userCopy).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(QDir(folders.own).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.txt", "b.txt"}));
    // Once copies are recorded, RecordedSamplesFolder returns the user copy rather than the
    // fallback argument.
    EXPECT_EQ(RecordedSamplesFolder(settings_, folders.own), folders.userCopy);
}

TEST_F(SampleFilesTest, AFailedCopyRecordsNothing) {
    const TempFolder tree;
    WriteQtFile(tree, "app/Samples/a.txt");
    const QString notAFolder = WriteQtFile(tree, "home");
    // userCopy lies below a regular file, so the copy cannot be made: the call throws and the
    // Snapshot key is never written.
    const SampleFolders folders{QtPath(tree, "app/Samples"), notAFolder + "/Samples"};
    EXPECT_THROW(SaveSampleSnapshot(settings_, folders, [](const QString&) { return false; }),
                 std::runtime_error);
    EXPECT_EQ(settings_.Get("Snapshot", "(absent)"), QString("(absent)"));
}

// With the default writability check and a writable own folder, nothing is copied, the user folder
// is never created, and RecordedSamplesFolder returns the own folder.
TEST_F(SampleFilesTest, AWritableFolderKeepsItsSamples) {
    const TempFolder tree;
    const QString a = WriteQtFile(tree, "app/Samples/a.txt");
    const SampleFolders folders{QtPath(tree, "app/Samples"), QtPath(tree, "home/Samples")};
    SaveSampleSnapshot(settings_, folders);
    EXPECT_EQ(Record(), a);
    EXPECT_FALSE(QFileInfo::exists(folders.userCopy));
    EXPECT_EQ(RecordedSamplesFolder(settings_, "fallback"), folders.own);
}

TEST(SampleFolderCheck, WritableMeansAFileCanBeCreated) {
    const TempFolder tree;
    EXPECT_TRUE(FolderIsWritable(QtPath(tree)));
    // The probe leaves no file behind in the folder it tests.
    EXPECT_TRUE(tree.Names().empty());
    // Refused even to root, which a read-only mode would not stop.
    EXPECT_FALSE(FolderIsWritable(WriteQtFile(tree, "a file") + "/Samples"));
    EXPECT_FALSE(FolderIsWritable(QtPath(tree, "missing")));
}

TEST_F(SampleFilesTest, NothingRecordedOpensTheFallback) {
    EXPECT_EQ(RecordedSamplesFolder(settings_, "/opt/veilmark/Samples"),
              QString("/opt/veilmark/Samples"));
}

// Folders whose names lie outside Windows-1252 are recorded and found again.
TEST_F(SampleFilesTest, SamplesUnderANonAnsiFolderStillLoad) {
    const TempFolder home;
    const QString app = MakeQtFolder(home, QStringLiteral("Пётр/Veilmark"));
    const QString letter = WriteQtFile(home, QStringLiteral("Пётр/Veilmark/Samples/письмо.txt"));
    SaveSampleSnapshot(settings_, app);
    EXPECT_EQ(Load({}), QStringList{letter});
}

}  // namespace
}  // namespace veilmark
