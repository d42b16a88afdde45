/*
 * Checks the text helpers for path pieces (file name, folder, extension, and folding doubled
 * separators) against tables of inputs and expected outputs. Most tables are written once with
 * backslashes and replayed with every backslash turned into a slash, with the matching separator
 * passed in, so one table holds both platforms' rules. FixDoubleBackslash has a table per
 * separator because each separator treats a leading run differently. A last test pins the default
 * separator to a slash.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/paths.h"

namespace veilmark {
namespace {

// Each shape written with "\" (Windows) and again with "/" (here); expected results likewise.
std::string WithSlashes(std::string text) {
    // Works on the copy taken by value, so the table literals stay as written for the backslash
    // pass.
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

struct TextCase {
    const char* input;
    const char* expected;
};

// Runs op twice on each row: first as written with '\\' as the separator, then with both input and
// expected turned to slashes and '/' passed. The message names the operation and the input
// actually used, so a failing row and form can be found.
void CheckBothSeparators(const char* what, std::string (*op)(std::string_view, char),
                         std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) {
        EXPECT_EQ(op(c.input, '\\'), c.expected) << what << " of " << c.input;
        EXPECT_EQ(op(WithSlashes(c.input), '/'), WithSlashes(c.expected))
            << what << " of " << WithSlashes(c.input);
    }
}

TEST(PathText, GetFileName) {
    // A trailing separator leaves an empty name. For the network path only the piece after the
    // last separator counts, and every dot in it is kept.
    CheckBothSeparators("GetFileName", GetFileName,
                        {
                            {"", ""},
                            {"name.txt", "name.txt"},
                            {"C:\\docs\\name.txt", "name.txt"},
                            {"C:\\docs\\", ""},
                            {"\\\\server\\share\\a.b.c", "a.b.c"},
                        });
}

TEST(PathText, GetFolderPath) {
    // The folder keeps its trailing separator, so "C:\\docs\\name.txt" gives "C:\\docs\\". A bare
    // name has no folder and gives "". A path that already ends in a separator is returned whole.
    CheckBothSeparators("GetFolderPath", GetFolderPath,
                        {
                            {"", ""},
                            {"name.txt", ""},
                            {"C:\\", "C:\\"},
                            {"C:\\docs\\name.txt", "C:\\docs\\"},
                            {"C:\\docs\\", "C:\\docs\\"},
                        });
}

// Neither function takes a separator, and a dot inside a folder name still counts:
// "C:\\my.docs\\readme" strips to "C:\\my". With no dot, or only a leading one as in ".profile",
// GetExtension gives the whole input back. "name." strips its dot and has an empty extension.
TEST(PathText, StripExtensionAndGetExtension) {
    const struct {
        const char* input;
        const char* stripped;
        const char* extension;
    } cases[] = {
        {"", "", ""},
        {"name", "name", "name"},
        {"name.txt", "name", "txt"},
        {"archive.tar.gz", "archive.tar", "gz"},
        {".profile", ".profile", ".profile"},
        {"name.", "name", ""},
        {"..", ".", ""},
        {".a.b", ".a", "b"},
        {"C:\\my.docs\\readme", "C:\\my", "docs\\readme"},
        {"C:\\docs\\readme", "C:\\docs\\readme", "C:\\docs\\readme"},
        {"C:\\docs\\a.txt", "C:\\docs\\a", "txt"},
    };
    for (const auto& c : cases) {
        // Each row runs as written and again with slashes. Rows holding no backslash run twice
        // with identical text.
        for (const std::string& input : {std::string(c.input), WithSlashes(c.input)}) {
            // True only when the row had a backslash to convert. In that case the expectations are
            // converted to match.
            const bool slashes = input != c.input;
            EXPECT_EQ(StripExtension(input), slashes ? WithSlashes(c.stripped) : c.stripped)
                << input;
            EXPECT_EQ(GetExtension(input), slashes ? WithSlashes(c.extension) : c.extension)
                << input;
        }
    }
}

TEST(PathText, FixDoubleBackslashWithBackslashesKeepsANetworkPrefix) {
    // Away from the start, each pair of backslashes becomes one in a single left-to-right pass, so
    // runs of 3, 4 and 5 become 2, 2 and 3. A leading run of any length, even a single one,
    // becomes exactly two.
    const TextCase cases[] = {
        {"", ""},
        {"C:\\docs\\\\name.txt", "C:\\docs\\name.txt"},
        {"C:\\\\", "C:\\"},
        {"a\\\\\\b", "a\\\\b"},
        {"a\\\\\\\\b", "a\\\\b"},
        {"a\\\\\\\\\\b", "a\\\\\\b"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"\\server\\share", "\\\\server\\share"},
        {"\\\\\\\\server\\\\share", "\\\\server\\share"},
        {"\\", "\\\\"},
        {"\\\\\\", "\\\\"},
        {"no separators", "no separators"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(FixDoubleBackslash(c.input, '\\'), c.expected) << c.input;
    }
}

TEST(PathText, FixDoubleBackslashWithSlashesFoldsALeadingRunToOne) {
    // Runs in the middle fold pair by pair as with backslashes (3 and 4 both give 2). A leading
    // run of any length becomes one slash. Backslashes are left alone when '/' is the separator.
    const TextCase cases[] = {
        {"", ""},
        {"/home/docs//name.txt", "/home/docs/name.txt"},
        {"docs//name.txt", "docs/name.txt"},
        {"a///b", "a//b"},
        {"a////b", "a//b"},
        {"//name.txt", "/name.txt"},
        {"////srv//x", "/srv/x"},
        {"/", "/"},
        {"///", "/"},
        {"a\\\\b", "a\\\\b"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(FixDoubleBackslash(c.input, '/'), c.expected) << c.input;
    }
}

TEST(PathText, DefaultSeparatorIsThePlatforms) {
    // Calls without a separator use kSeparator, so "//a//b" folds its leading run to one, as in
    // the slash table.
    EXPECT_EQ(kSeparator, '/');
    EXPECT_EQ(GetFileName("/a/b.txt"), "b.txt");
    EXPECT_EQ(FixDoubleBackslash("//a//b"), "/a/b");
}

}  // namespace
}  // namespace veilmark
