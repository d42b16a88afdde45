/*
 * Tests for folder_scan. SubfoldersLevelByLevel expands a list of folders in place, one level
 * after another. ListFolderFiles matches a pattern against the regular files of one folder.
 * CollectFolderFiles gathers matching files from a whole tree. KeepInFolderAdd decides which names
 * a folder add leaves out. Most tests share a tree whose awkward entries (links that loop, a self
 * link, control characters, "?", a FIFO, a folder named like a file) must be passed over without
 * reports. The expected lists are sorted with letter case ignored, so sub1 comes before Sub2.
 */
#include "files/folder_scan.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <atomic>
#include <string>
#include <system_error>
#include <vector>

#include "files/paths.h"
#include "tests/support/system_call_faults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"
#include "tests/support/too_deep_chain.h"

namespace veilmark {
namespace {

using Paths = std::vector<std::string>;
using test::DeniedPaths;
using test::TempFolder;
using test::ThrownSystemError;
using test::TooDeepChain;

const std::string kUnicodeFolder = "\xC3\x9Cn\xC3\xAF";  // "Ünï"
// Folders with a control character, or with "?" as in "what?" below, are missing from every
// expected walk and collection.
const std::string kControlFolder = "bad\x01name";

// root/ files of every kind at the top, folders two levels deep, a hidden folder, a name with a
// control character, one with "?", a Unicode name, and links that lead back up or sideways.
class FolderTree : public ::testing::Test {
protected:
    void SetUp() override {
        temp.WriteFile("a.txt", "a");
        temp.WriteFile("B.TXT", "b");
        temp.WriteFile("c.doc", "c");
        temp.WriteFile("README", "r");
        temp.WriteFile(".hidden.txt", "h");
        temp.WriteFile("~temp.txt", "t");
        // A link to a regular file is listed as a file.
        ASSERT_EQ(::symlink((temp / "a.txt").c_str(), (temp / "link-to-a.txt").c_str()), 0);
        // A FIFO whose name matches "*.txt" is never listed.
        ASSERT_EQ(::mkfifo((temp / "pipe.txt").c_str(), 0600), 0);
        // A folder whose name matches "*.txt" is walked but never listed as a file.
        temp.MakeFolder("folder.txt");
        temp.WriteFile("sub1/x.txt", "x");
        temp.WriteFile("sub1/deep/y.txt", "y");
        temp.WriteFile("Sub2/z.txt", "z");
        temp.WriteFile(".hid/h.txt", "h");
        temp.WriteFile(kUnicodeFolder + "/u.txt", "u");
        temp.WriteFile(kControlFolder + "/q.txt", "q");
        temp.WriteFile("what?/w.txt", "w");
        // A link to the root: the walk must not enter the tree again through it.
        ASSERT_EQ(::symlink("..", (temp / "Sub2/loop").c_str()), 0);
        // A sideways link to the Unicode folder. From the root that folder is listed once under
        // its own name; from sub1 alone it appears as sub1/alias.
        ASSERT_EQ(::symlink(("../" + kUnicodeFolder).c_str(), (temp / "sub1/alias").c_str()), 0);
        // A link to itself cannot be resolved, and the walk drops it without a report.
        ASSERT_EQ(::symlink("self", (temp / "sub1/self").c_str()), 0);
    }

    // Every folder in a walk ends in "/", so the start is given the same way.
    std::string Root() const { return temp.Path() + "/"; }

    TempFolder temp;
};

TEST_F(FolderTree, WalksInLevelOrderOnceThroughEveryFolder) {
    Paths folders{Root()};
    CollectingReporter reporter;
    // true asks for every level, and the list grows with each level's folders after the one
    // before.
    SubfoldersLevelByLevel(folders, true, reporter);
    EXPECT_EQ(folders,
              (Paths{Root(), Root() + ".hid/", Root() + "folder.txt/", Root() + "sub1/",
                     Root() + "Sub2/", Root() + kUnicodeFolder + "/", Root() + "sub1/deep/"}));
    // None of the loops, self links or refused names caused a report.
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderTree, ShallowWalkTakesTheChildrenOnly) {
    Paths folders{Root()};
    SubfoldersLevelByLevel(folders, false, DiscardReports());
    EXPECT_EQ(folders, (Paths{Root(), Root() + ".hid/", Root() + "folder.txt/", Root() + "sub1/",
                              Root() + "Sub2/", Root() + kUnicodeFolder + "/"}));
}

TEST_F(FolderTree, VanishedStartFoldersDropOutSilently) {
    // A missing folder and a file with a slash both drop out.
    Paths folders{temp / "gone/", Root() + "sub1/", temp / "a.txt/"};
    CollectingReporter reporter;
    SubfoldersLevelByLevel(folders, true, reporter);
    EXPECT_EQ(folders, (Paths{Root() + "sub1/", Root() + "sub1/alias/", Root() + "sub1/deep/"}));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderTree, UnreadableFoldersDropOutSilently) {
    // Locked folders drop out together with everything below them, so sub1/deep is missing as
    // well.
    const DeniedPaths locked({temp / "sub1", temp / "Sub2"});
    Paths folders{Root()};
    CollectingReporter reporter;
    SubfoldersLevelByLevel(folders, true, reporter);
    EXPECT_EQ(folders, (Paths{Root(), Root() + ".hid/", Root() + "folder.txt/",
                              Root() + kUnicodeFolder + "/"}));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderTree, StopEndsTheWalk) {
    // With stop already set, the walk adds nothing and the collection returns empty.
    std::atomic<bool> stop{true};
    Paths folders{Root()};
    SubfoldersLevelByLevel(folders, true, DiscardReports(), &stop);
    EXPECT_EQ(folders, Paths{Root()});
    EXPECT_TRUE(CollectFolderFiles(temp.Path(), "*.*", DiscardReports(), &stop).empty());
}

// Patterns ignore case, and "*.*" matches names without a dot, such as README. "?" stands for
// exactly one character. A trailing slash on the folder changes nothing.
TEST_F(FolderTree, ListFolderFilesTakesRegularFilesOnly) {
    const struct {
        std::string folder;
        const char* pattern;
        Paths names;
    } cases[] = {
        {temp.Path(), "*.txt", {".hidden.txt", "a.txt", "B.TXT", "link-to-a.txt", "~temp.txt"}},
        {Root(), "*.TXT", {".hidden.txt", "a.txt", "B.TXT", "link-to-a.txt", "~temp.txt"}},
        {temp.Path(),
         "*.*",
         {".hidden.txt", "a.txt", "B.TXT", "c.doc", "link-to-a.txt", "README", "~temp.txt"}},
        {temp.Path(), "?.doc", {"c.doc"}},
        {temp.Path(), "*.pdf", {}},
        {temp / "sub1", "*", {"x.txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListFolderFiles(c.folder, c.pattern), c.names) << c.folder << " " << c.pattern;
    }
}

TEST(ListFolderFiles, ManyNamesComeBackSorted) {
    TempFolder temp;
    Paths expected;
    // The 130 files are written in reverse order, so a sorted result cannot come from the order
    // they were made in.
    for (int i = 129; i >= 0; --i) {
        const std::string name = "f" + std::to_string(1000 + i) + ".txt";
        temp.WriteFile(name, "");
        expected.insert(expected.begin(), name);
    }
    EXPECT_EQ(ListFolderFiles(temp.Path(), "*.txt"), expected);
}

TEST(ListFolderFiles, AMissingFolderFails) {
    TempFolder temp;
    // A missing folder throws here, while CollectFolderFiles returns an empty list (tested further
    // down).
    const std::system_error e =
        ThrownSystemError([&] { ListFolderFiles(temp / "missing", "*.*"); });
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
}

TEST_F(FolderTree, CollectFolderFilesLeavesOutTildeAndHiddenArchiveFiles) {
    CollectingReporter reporter;
    const std::string base = temp.Path();
    // Files in the top folder come first, then each level. .hidden.txt and ~temp.txt are left out,
    // while h.txt inside the hidden folder .hid is kept.
    EXPECT_EQ(CollectFolderFiles(base, "*.txt", reporter),
              (Paths{base + "/a.txt", base + "/B.TXT", base + "/link-to-a.txt",
                     base + "/.hid/h.txt", base + "/sub1/x.txt", base + "/Sub2/z.txt",
                     base + "/" + kUnicodeFolder + "/u.txt", base + "/sub1/deep/y.txt"}));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(FolderTree, CollectFolderFilesFoldsDoubledSeparators) {
    const std::string base = temp.Path();
    // The trailing slash of the start does not double in the results, which read base/sub1/x.txt.
    EXPECT_EQ(CollectFolderFiles(base + "/sub1/", "*.*", DiscardReports()),
              (Paths{base + "/sub1/x.txt", base + "/sub1/alias/u.txt", base + "/sub1/deep/y.txt"}));
    EXPECT_TRUE(CollectFolderFiles(temp / "missing", "*.*", DiscardReports()).empty());
}

// Only a leading tilde excludes a name, and only the exact pair kArchive and kHidden excludes it.
// Any extra flag, or kHidden alone, keeps the file.
TEST(KeepInFolderAdd, LeavesOutTildeNamesAndExactlyHiddenArchive) {
    const struct {
        const char* name;
        unsigned attributes;
        bool kept;
    } cases[] = {
        {"a.txt", attr::kArchive, true},
        {"~a.txt", attr::kArchive, false},
        {"a~.txt", attr::kArchive, true},
        {".a.txt", attr::kArchive | attr::kHidden, false},
        {".a.txt", attr::kHidden, true},
        {".a.txt", attr::kArchive | attr::kHidden | attr::kSystem, true},
        {".a.txt", attr::kArchive | attr::kHidden | attr::kAlias, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeepInFolderAdd(c.name, c.attributes), c.kept) << c.name;
    }
}

TEST(SubfoldersLevelByLevel, AFolderBeyondThePathLimitIsReportedOnceAndKept) {
    TempFolder temp;
    // Builds folders nested until their path exceeds PATH_MAX.
    TooDeepChain chain(temp.Path());
    Paths folders{temp.Path() + "/"};
    CollectingReporter reporter;
    SubfoldersLevelByLevel(folders, true, reporter);
    // The long path is reported once, not for each deeper folder, and it stays in the list as the
    // last entry.
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].origin, origin::kFolderScan);
    EXPECT_EQ(reporter.reports[0].step, 120);
    EXPECT_NE(reporter.reports[0].description.find("File name too long"), std::string::npos)
        << reporter.reports[0].description;
    EXPECT_GE(folders.back().size(), std::size_t{PATH_MAX});
}

}  // namespace
}  // namespace veilmark
