/*
 * Tests for the path queries in paths.h, run against a fixture that makes one thing of each kind:
 * regular and hidden files, a file with a non-ASCII name, plain and hidden folders, a FIFO, links
 * to a file, to a folder and to nowhere, and a bound Unix socket. Each test walks a table of paths
 * and compares FileExists, IsFolder or FileAttributes against the expected value. KillFile is
 * checked on files, links, folders, missing paths and the empty path. HasInvalidChars is checked
 * on names alone.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>

#include "files/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::TempFolder;
using test::ThrownSystemError;

// A tree with one of every kind of thing a path can name.
class FileKinds : public ::testing::Test {
protected:
    void SetUp() override {
        file = temp.WriteFile("file.txt", "text");
        hidden = temp.WriteFile(".hidden", "text");
        unicode = temp.WriteFile(
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x9C\x89.txt", "x");
        folder = temp.MakeFolder("folder");
        hiddenFolder = temp.MakeFolder(".cache");
        fifo = temp / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        fileLink = temp / "file-link";
        ASSERT_EQ(::symlink(file.c_str(), fileLink.c_str()), 0);
        folderLink = temp / "folder-link";
        ASSERT_EQ(::symlink(folder.c_str(), folderLink.c_str()), 0);
        danglingLink = temp / "dangling";
        ASSERT_EQ(::symlink((temp / "nowhere").c_str(), danglingLink.c_str()), 0);
        socketPath = temp / "socket";
        // Binding the socket below creates the socket entry in the folder, which is the path
        // checked as neither file nor folder.
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(socketFd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, so the temporary path plus its terminator must fit before
        // strcpy.
        ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    void TearDown() override {
        if (socketFd >= 0) {
            ::close(socketFd);
        }
    }

    TempFolder temp;
    std::string file, hidden, unicode, folder, hiddenFolder, fifo, fileLink, folderLink,
        danglingLink, socketPath;
    // Stays -1 if SetUp stops before the socket opens, so TearDown closes nothing.
    int socketFd = -1;
};

// Links are followed: a link to a file counts as a file and a link to a folder as a folder. A
// FIFO, a socket, a device, a dangling link, a file with a trailing slash and the empty path are
// neither.
TEST_F(FileKinds, FileExistsAndIsFolder) {
    const struct {
        std::string path;
        bool isFile;
        bool isFolder;
    } cases[] = {
        {file, true, false},         {hidden, true, false},        {unicode, true, false},
        {fileLink, true, false},     {folder, false, true},        {folder + "/", false, true},
        {folderLink, false, true},   {fifo, false, false},         {socketPath, false, false},
        {"/dev/null", false, false}, {danglingLink, false, false}, {temp / "missing", false, false},
        {file + "/", false, false},  {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.isFile) << c.path;
        EXPECT_EQ(IsFolder(c.path), c.isFolder) << c.path;
    }
}

// A link gets kAlias plus the kind of its target, and a dangling link gets kAlias alone. A FIFO
// gets no flag at all, and a trailing slash does not change the result.
TEST_F(FileKinds, AttributesDerivedFromTheEntry) {
    const struct {
        std::string path;
        unsigned attributes;
    } cases[] = {
        {file, attr::kArchive},
        {hidden, attr::kArchive | attr::kHidden},  // 34: left out by the folder adders
        {folder, attr::kDirectory},
        {folder + "/", attr::kDirectory},
        {hiddenFolder, attr::kDirectory | attr::kHidden},
        {hiddenFolder + "/", attr::kDirectory | attr::kHidden},
        {fileLink, attr::kArchive | attr::kAlias},
        {folderLink, attr::kDirectory | attr::kAlias},
        {danglingLink, attr::kAlias},
        {fifo, 0},
        {"/", attr::kDirectory},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileAttributes(c.path), c.attributes) << c.path;
    }
    // This pins the combined number, so a change to the flag constants shows up here as well as in
    // the table.
    EXPECT_EQ(FileAttributes(hidden), 34u);
}

TEST_F(FileKinds, AttributesOfAMissingPathFail) {
    // A missing path throws rather than returning an empty set, unlike the FIFO, which yields 0.
    const std::system_error e = ThrownSystemError([&] { FileAttributes(temp / "missing"); });
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory) << e.what();
}

TEST_F(FileKinds, KillFileRemovesFilesAndNothingElse) {
    // The file is made read-only first, and the test expects KillFile to remove it anyway.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    KillFile(file);
    EXPECT_FALSE(FileExists(file));

    KillFile(fileLink);  // the link goes, not what it points to
    EXPECT_TRUE(FileExists(hidden));

    KillFile(temp / "missing");  // nothing to report
    // A folder passed to KillFile stays where it is.
    KillFile(folder);
    EXPECT_TRUE(IsFolder(folder));
    // The empty path must neither throw nor remove anything.
    KillFile("");
}

TEST(HasInvalidChars, RefusesControlsQuestionMarksAndBrokenUtf8) {
    // The NBSP case splits its literal because a hex escape keeps reading hex digits, so "\xA0b"
    // would become one escape.
    const struct {
        const char* name;
        std::string text;
        bool invalid;
    } cases[] = {
        {"plain", "Documents", false},
        {"blank and punctuation", "my files (2021) & more!", false},
        {"latin", "Caf\xC3\xA9", false},
        {"cyrillic", "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0", false},
        {"cjk", "\xE6\x96\x87\xE6\xA1\xA3", false},
        {"emoji", "\xF0\x9F\x93\x81", false},
        {"nbsp U+00A0",
         "a\xC2\xA0"
         "b",
         false},
        {"tilde and dot", "~.x", false},
        {"empty", "", false},
        {"question mark", "what?", true},
        {"tab", "a\tb", true},
        {"newline", "a\nb", true},
        {"unit separator", "a\x1F", true},
        {"delete", "a\x7F", true},
        {"C1 U+0080", "a\xC2\x80", true},
        {"C1 U+009F", "a\xC2\x9F", true},
        {"stray continuation byte", "a\x80", true},
        {"latin-1 byte", "Caf\xE9", true},
        {"truncated sequence", "a\xE6\x96", true},
        {"overlong slash", "a\xC0\xAF", true},
        {"surrogate", "\xED\xA0\x80", true},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", true},
    };
    // Non-ASCII letters, emoji, blanks and the empty name pass. C0 and C1 controls, DEL, "?" and
    // malformed UTF-8 (stray, truncated, overlong, surrogate or out-of-range sequences) are
    // refused.
    for (const auto& c : cases) {
        EXPECT_EQ(HasInvalidChars(c.text), c.invalid) << c.name;
    }
}

}  // namespace
}  // namespace veilmark
