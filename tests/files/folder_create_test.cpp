/*
 * A parameterised test for CreateFolderPath inside a temporary folder. Each row may first place a
 * file or a folder, then asks for a path below the temporary folder. If the row names no failing
 * part, the folder must exist afterwards, and a second call must change nothing and throw nothing.
 * Otherwise the call must fail with ENOTDIR, and the message must name the part of the path that
 * is a file.
 */
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "files/folder_create.h"
#include "files/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::TempFolder;
using test::ThrownSystemError;

// All paths here are relative to the temporary folder, and an empty string means no such step.
struct FolderCase {
    const char* name;
    const char* existingFile;  // made before, where a folder might be wanted; "" for none
    const char* existingFolder;
    const char* wanted;
    const char* failingPart;  // the part the error names; "" when the folder is made
};

class CreateFolderPathTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CreateFolderPathTest, MakesTheFolderOrNamesThePartThatCannotBe) {
    const FolderCase& row = GetParam();
    TempFolder temp;
    // Empty strings are told apart by their first character, since each field is a C string and
    // never null.
    if (*row.existingFile != '\0') {
        temp.WriteFile(row.existingFile, "a file");
    }
    if (*row.existingFolder != '\0') {
        temp.MakeFolder(row.existingFolder);
    }
    if (*row.failingPart == '\0') {
        CreateFolderPath(temp / row.wanted);
        EXPECT_TRUE(IsFolder(temp / row.wanted));
        // Asked again, as for the next entry of a run: nothing changes and nothing fails.
        CreateFolderPath(temp / row.wanted);
        EXPECT_TRUE(IsFolder(temp / row.wanted));
        return;
    }
    // A file found at a/b makes every longer path fail, and the error names a/b rather than the
    // part that was asked for.
    const std::system_error error = ThrownSystemError([&] { CreateFolderPath(temp / row.wanted); });
    EXPECT_EQ(error.code(), std::errc::not_a_directory);
    EXPECT_EQ(std::string(error.what()),
              "cannot create folder " + (temp / row.failingPart) + ": Not a directory");
}

// FileOnTheWay shows that the failing part is the file part, even when two levels lie beyond it.
// TrailingSeparators shows that "a/b//" makes a/b.
INSTANTIATE_TEST_SUITE_P(Paths, CreateFolderPathTest,
                         ::testing::Values(FolderCase{"New", "", "", "a", ""},
                                           FolderCase{"NewBelowNew", "", "", "a/b/c", ""},
                                           FolderCase{"NewBelowExisting", "", "a/b", "a/b/c", ""},
                                           FolderCase{"Existing", "", "a/b", "a/b", ""},
                                           FolderCase{"TrailingSeparators", "", "", "a/b//", ""},
                                           FolderCase{"FileInPlace", "a/b", "", "a/b", "a/b"},
                                           FolderCase{"FileOnTheWay", "a/b", "", "a/b/c/d", "a/b"}),
                         [](const ::testing::TestParamInfo<FolderCase>& row) {
                             // The row name becomes the test's suffix, so it must be a valid
                             // identifier.
                             return row.param.name;
                         });

}  // namespace
}  // namespace veilmark
