/*
 * Checks the small helpers the main window relies on: reading and writing stored Booleans,
 * shortening a title, keeping settings, and choosing folders. The table-driven tests feed rows
 * through PrintTo and a name lambda, so each row gets its own readable name in the output.
 * Settings tests clear the shared store first, because stored values outlive each store object.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_title.h"
#include "app/folders.h"
#include "app/qt_dialogs.h"
#include "app/settings_store.h"
#include "app/stored_boolean.h"
#include "window_test_support.h"

namespace veilmark {
namespace {

struct BooleanCase {
    const char* name;
    const char* stored;
    // Empty means ParseStoredBoolean must throw std::invalid_argument rather than return a value.
    std::optional<bool> expected;  // none: not a Boolean
};

// GoogleTest calls this to print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const BooleanCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredBooleanTest : public ::testing::TestWithParam<BooleanCase> {};

TEST_P(StoredBooleanTest, ReadsAsTheWindowExpects) {
    const BooleanCase& c = GetParam();
    const QString stored = QString::fromLatin1(c.stored);
    if (c.expected) {
        EXPECT_EQ(ParseStoredBoolean(QStringLiteral("Option1"), stored), *c.expected);
    } else {
        try {
            ParseStoredBoolean(QStringLiteral("Option1"), stored);
            // Reached only if the call returned, so a text that should be refused but parsed still
            // fails the test.
            ADD_FAILURE() << "no failure for " << c.stored;
        } catch (const std::invalid_argument& failure) {
            // The message must name both the stored text and the key, e.g. "yes" and "Option1".
            EXPECT_STREQ(failure.what(),
                         (QStringLiteral("The stored value \"%1\" of \"Option1\" is "
                                         "neither True, False nor a number.")
                              .arg(stored)
                              .toStdString()
                              .c_str()));
        }
    }
}

// Case is ignored and surrounding blanks are trimmed. Any nonzero number is true: "-1" and "0.5"
// both read as true, and only "0" as false. Trailing characters after a word, as in "True1", are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoredBooleanTest,
    ::testing::Values(BooleanCase{"True", "True", true}, BooleanCase{"False", "False", false},
                      BooleanCase{"UpperCase", "TRUE", true},
                      BooleanCase{"LowerCase", "false", false}, BooleanCase{"One", "1", true},
                      BooleanCase{"MinusOne", "-1", true}, BooleanCase{"Zero", "0", false},
                      BooleanCase{"Fraction", "0.5", true}, BooleanCase{"Blanks", " True ", true},
                      BooleanCase{"Empty", "", std::nullopt},
                      BooleanCase{"Word", "yes", std::nullopt},
                      BooleanCase{"Glued", "True1", std::nullopt}),
    [](const auto& row) { return row.param.name; });

TEST(BooleanText, WritesTrueAndFalse) {
    EXPECT_EQ(BooleanText(true), "True");
    EXPECT_EQ(BooleanText(false), "False");
}

// Words are dropped from the end while the text is over forty characters. The 48-character "Many
// short words…" row loses "on", "and" and "on" to reach 38 characters. A first word with no space
// after it stays whole, even when it is longer than forty.
TEST(ShortenedTitle, CutsAtSpacesWhileLongerThanForty) {
    const struct {
        const char* displayName;
        const char* title;
    } cases[] = {
        {"Veilmark", "Veilmark"},
        {"A name of exactly forty characters, kept", "A name of exactly forty characters, kept"},
        {"A name of exactly forty-one characters xx", "A name of exactly forty-one characters"},
        {"Many short words that go on and on and on and on",
         "Many short words that go on and on and"},
        {"Averyveryverylongfirstwordthatneverendsatall and more",
         "Averyveryverylongfirstwordthatneverendsatall"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortenedTitle(QString::fromLatin1(c.displayName)), QString::fromLatin1(c.title))
            << c.displayName;
    }
}

TEST(SettingsStore, GivesTheDefaultForAnAbsentKeyAndKeepsTextAsWritten) {
    // Without clearing, a value left by an earlier test would replace the default.
    test::ClearSettings();
    SettingsStore store;
    EXPECT_EQ(store.Get(QStringLiteral("Output Folder"), QStringLiteral("fallback")), "fallback");
    // With no default given, an absent key reads as empty.
    EXPECT_EQ(store.Get(QStringLiteral("LastFolder")), "");

    const QString awkward = QStringLiteral("C:\\a, b; \"c\" = d\\ é");
    store.Save(QStringLiteral("Output Folder"), awkward);
    // A fresh store reads the saved value back, so it survives beyond the object that wrote it.
    // Commas, quotes, backslashes and non-ASCII text come back unchanged.
    EXPECT_EQ(SettingsStore().Get(QStringLiteral("Output Folder"), QStringLiteral("x")), awkward);
    store.Save(QStringLiteral("Output Folder"), QString());
    // Once an empty text is saved, the key is present: it reads as "" rather than the "x" default.
    EXPECT_EQ(store.Get(QStringLiteral("Output Folder"), QStringLiteral("x")), "");
}

TEST(Folders, OutputFolderTextEndsInOneSeparator) {
    const QString sep = QDir::separator();
    EXPECT_EQ(OutputFolderText(QStringLiteral("/home/u/out")), "/home/u/out" + sep);
    // A lone separator is not doubled.
    EXPECT_EQ(OutputFolderText(sep), sep);
}

// The desktop folder where it exists, else the home folder, so that a first run works.
TEST(Folders, AFirstStartProposesAFolderThatExists) {
    const test::TempFolder home;
    const QString sep = QDir::separator();
    const QString homeFolder = QDir::toNativeSeparators(test::QtPath(home));
    const QString desktop = homeFolder + sep + QStringLiteral("Desktop");
    // Until the Desktop folder is made, the home folder is proposed.
    EXPECT_EQ(ProposedOutputFolder(desktop, homeFolder), homeFolder + sep);
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(ProposedOutputFolder(desktop, homeFolder), desktop + sep);
    // A desktop path that already ends in a separator gets no second one.
    EXPECT_EQ(ProposedOutputFolder(desktop + sep, homeFolder), desktop + sep);

    const QString desktopHere =
        QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // The same rule applied to the real desktop and home of the machine running the test.
    EXPECT_EQ(DefaultOutputFolder(),
              OutputFolderText(QFileInfo(desktopHere).isDir()
                                   ? desktopHere
                                   : QDir::toNativeSeparators(QDir::homePath())));
}

struct DataFolderCase {
    const char* name;
    // Paths use forward slashes; test::QtPath joins them onto the root.
    std::vector<const char*> files;  // under a scratch root whose "usr/bin" holds the program
    const char* expected;            // relative to the root
};

void PrintTo(const DataFolderCase& c, std::ostream* out) {
    *out << c.name;
}

class DataFolderTest : public ::testing::TestWithParam<DataFolderCase> {};

// A build runs in place; an installed program finds its files in share/veilmark.
TEST_P(DataFolderTest, BesideTheExecutableFirstThenShare) {
    const test::TempFolder root;
    root.MakeFolder("usr/bin");
    for (const char* file : GetParam().files) {
        test::WriteFile(test::QtPath(root, QString::fromLatin1(file)), "data");
    }
    // DataFolderFor is given the program's folder, and its answer is compared in native
    // separators.
    EXPECT_EQ(
        DataFolderFor(test::QtPath(root, QStringLiteral("usr/bin"))),
        QDir::toNativeSeparators(test::QtPath(root, QString::fromLatin1(GetParam().expected))));
}

// The program folder wins if it holds any of the data: Samples, a file under a subfolder, or
// drag.ico. Otherwise share/veilmark is chosen when it holds data, and the program folder is the
// fallback when nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Folders, DataFolderTest,
    ::testing::Values(
        DataFolderCase{"installed", {"usr/share/veilmark/Samples/a.txt"}, "usr/share/veilmark"},
        DataFolderCase{
            "build_tree", {"usr/bin/Samples/a.txt", "usr/share/veilmark/Samples/a.txt"}, "usr/bin"},
        DataFolderCase{"any_data_file_beside_wins",
                       {"usr/bin/x/o.cjs", "usr/share/veilmark/Samples/a.txt"},
                       "usr/bin"},
        DataFolderCase{
            "a_cursor_beside_wins", {"usr/bin/drag.ico", "usr/share/veilmark/drag.ico"}, "usr/bin"},
        DataFolderCase{"unrelated_files_beside",
                       {"usr/bin/other", "usr/share/veilmark/x/o.cjs"},
                       "usr/share/veilmark"},
        DataFolderCase{"no_data_anywhere", {}, "usr/bin"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Folders, PickedFolderHasNoTrailingSeparatorButARoots) {
    // Empty input gives empty output, not a root.
    EXPECT_EQ(PickedFolderPath(QString()), "");
    EXPECT_EQ(PickedFolderPath(QStringLiteral("/")), QDir::toNativeSeparators("/"));
    // A trailing separator is dropped unless the path is the root itself.
    EXPECT_EQ(PickedFolderPath(QStringLiteral("/home/u/out/")),
              QDir::toNativeSeparators("/home/u/out"));
}

}  // namespace
}  // namespace veilmark
