/*
 * Runs the real command-line binary end to end and checks exit codes, standard error texts,
 * written files and folder contents. Each test builds its inputs in a TempFolder, runs the program
 * through RunCli or RunWith, and compares the captured streams byte for byte. As asserted below,
 * exit code 0 is success, 1 means some entry failed, and 2 is a usage error. Parameterised suites
 * cover argument errors, the text formats of standard input, and the signals that may end a run
 * while standard input is held in a spool.
 */
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/support/encoded_file.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using test::CliInvocation;
using test::CliOutcome;
using test::EncodeFile;
using test::FormatName;
using test::ReadBytes;
using test::RunCli;
using test::TempFolder;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kNoFilesAdded = "veilmark-cli: No files added.\n";
constexpr const char* kNoFolder =
    "veilmark-cli: Folder does not exist. Please select another folder.\n";
// The fixed text that the program's failure reports carry before their step number; expectations
// append "at line N)" to it.
constexpr const char* kStartRun = "in Maskwright2021/08/31.Form1.PushButton2_Click ";

// No input and standard error to a file, so no progress line appears.
CliOutcome RunWith(std::vector<std::string> arguments) {
    CliInvocation invocation;
    invocation.arguments = std::move(arguments);
    return RunCli(invocation);
}

// out and err are matched as substrings; an empty one always matches, so such a case checks only
// the other stream.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;  // a part of standard output
    std::string err;  // a part of standard error
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

// Every row is run through the real binary, so a wrong exit code or a missing message fails that
// row alone.
TEST_P(UsageTest, AnswersWithItsExitCode) {
    const UsageCase& c = GetParam();
    const CliOutcome outcome = RunWith(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_THAT(outcome.out, HasSubstr(c.out));
    EXPECT_THAT(outcome.err, HasSubstr(c.err));
}

// The lambda uses each case's name as its test name, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(
        UsageCase{"Help",
                  {"--help"},
                  0,
                  "Usage: veilmark-cli [--short] [--output-dir DIR] [--jobs N] [--quiet] PATH...\n",
                  ""},
        UsageCase{"Version", {"--version"}, 0, "veilmark-cli " VEILMARK_VERSION "\n", ""},
        UsageCase{"UnknownOption", {"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        UsageCase{"OutputDirWithoutFolder", {"--output-dir"}, 2, "", "Usage:"},
        UsageCase{"JobsWithoutNumber", {"--jobs"}, 2, "", "option '--jobs' needs a number"},
        UsageCase{"JobsZero", {"--jobs", "0", "a.txt"}, 2, "", "from 1 to 256, not '0'"},
        UsageCase{"JobsNotANumber", {"--jobs=two", "a.txt"}, 2, "", "not 'two'"},
        UsageCase{"JobsTooMany", {"--jobs=257", "a.txt"}, 2, "", "not '257'"},
        UsageCase{"MemoryWithoutSize", {"--memory"}, 2, "", "option '--memory' needs a size"},
        UsageCase{"MemoryEmpty", {"--memory=", "a.txt"}, 2, "", "with K, M or G"},
        UsageCase{"MemoryZero", {"--memory", "0", "a.txt"}, 2, "", "not '0'"},
        UsageCase{"MemoryZeroMiB", {"--memory", "0M", "a.txt"}, 2, "", "not '0M'"},
        UsageCase{"MemoryUnknownSuffix", {"--memory", "12X", "a.txt"}, 2, "", "not '12X'"},
        UsageCase{"MemorySuffixOnly", {"--memory=G", "a.txt"}, 2, "", "not 'G'"},
        UsageCase{"MemoryNegative", {"--memory=-5", "a.txt"}, 2, "", "not '-5'"},
        UsageCase{"MemoryFraction", {"--memory=1.5G", "a.txt"}, 2, "", "not '1.5G'"},
        UsageCase{"MemoryTwoSuffixes", {"--memory=1MB", "a.txt"}, 2, "", "not '1MB'"},
        UsageCase{"MemoryBeyondCounting",
                  {"--memory=17179869184G", "a.txt"},
                  2,
                  "",
                  "not '17179869184G'"},
        UsageCase{"StandardInputAndPaths", {"-", "a.txt"}, 2, "", "Usage:"},
        UsageCase{"StandardInputAndOutputDir", {"--output-dir", "/tmp", "-"}, 2, "", "Usage:"},
        UsageCase{"NoPath", {}, 2, "", std::string(kNoFilesAdded) + "Usage: veilmark-cli"},
        UsageCase{"EmptyPath", {""}, 2, "", "veilmark-cli: a PATH cannot be empty\nUsage:"},
        UsageCase{"EmptyPathAfterOthers", {"/nonexistent/a.txt", ""}, 2, "", "Usage:"},
        UsageCase{"NoPathEvenWithAMissingOutputDir",
                  {"--output-dir", "/nonexistent/veilmark"},
                  2,
                  "",
                  kNoFilesAdded}),
    [](const auto& row) { return std::string(row.param.name); });

// Every budget gives the same result, from all in memory to all in the file.
TEST(CliTest, MemoryBudgetLeavesTheResultAsItIs) {
    // About 30000 lines of roughly 20 bytes each give an input of some 600 KB, well above the
    // smallest budgets.
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 30000; ++i) {
        text += "user" + std::to_string(i) + "@host" + std::to_string(i % 97) + ".org\n";
    }
    WriteBytes(folder / "a.txt", text);
    // The reference result comes from a run without --memory.
    ASSERT_EQ(RunWith({"--quiet", folder / "a.txt"}).exitCode, 0);
    const std::string expected = ReadBytes(folder / "a_Anonymized.txt");
    for (const std::vector<std::string>& memory : {std::vector<std::string>{"--memory", "1"},
                                                   {"--memory", "4096"},
                                                   {"--memory=64k"},
                                                   {"--memory=64K"},
                                                   {"--memory", "256M"},
                                                   {"--memory=256m"},
                                                   {"--memory=2G"},
                                                   {"--memory=3g"}}) {
        // Removing the previous result means each budget is judged by its own output file.
        std::filesystem::remove(folder / "a_Anonymized.txt");
        std::vector<std::string> arguments = memory;
        arguments.push_back("--quiet");
        arguments.push_back(folder / "a.txt");
        const CliOutcome outcome = RunWith(arguments);
        // memory.back() names the budget in the failure message.
        EXPECT_EQ(outcome.exitCode, 0) << memory.back() << outcome.err;
        EXPECT_TRUE(ReadBytes(folder / "a_Anonymized.txt") == expected) << memory.back();
    }
    // Only the input and the result remain, so no spool file is left beside them.
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt", "a_Anonymized.txt"));
}

// Letters before "@" and in the domain label before ".com" each become x: John.Doe gives eight x
// and mails five. The input keeps its bytes.
TEST(CliTest, MasksBesideTheInputAndSummarises) {
    TempFolder folder;
    WriteBytes(folder / "report.txt", "Mail John.Doe@mails.com or john.doe@MAILS.com.\n");
    const CliOutcome outcome = RunWith({folder / "report.txt"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "1 files, 2 addresses masked\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadBytes(folder / "report_Anonymized.txt"),
              "Mail xxxxxxxx@xxxxx.com or xxxxxxxx@xxxxx.com.\n");
    EXPECT_EQ(ReadBytes(folder / "report.txt"), "Mail John.Doe@mails.com or john.doe@MAILS.com.\n");
}

// The short mask keeps the first character and turns the rest of the local part into dots, so
// "ann" becomes "a.."; the domain stays.
TEST(CliTest, ShortMaskIntoTheOutputDirQuietly) {
    TempFolder folder;
    ::mkdir((folder / "out").c_str(), 0755);
    WriteBytes(folder / "a.txt", "ann@example.org");
    const CliOutcome outcome =
        RunWith({"--short", "--quiet", "--output-dir", folder / "out", folder / "a.txt"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadBytes(folder / "out/a_Anonymized.txt"), "a..@example.org");
    // Nothing is written beside the input when an output folder is given.
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt", "out"));
}

TEST(CliTest, MissingOutputDirIsRefusedByNameAndNothingIsWritten) {
    TempFolder folder;
    WriteBytes(folder / "a.txt", "ann@example.org");
    // A missing path and a regular file are refused with the same message naming the folder; an
    // empty --output-dir= gets the message without a name.
    for (const std::string& dir : {folder / "missing", folder / "a.txt"}) {
        const CliOutcome outcome = RunWith({"--output-dir=" + dir, folder / "a.txt"});
        EXPECT_EQ(outcome.exitCode, 2) << dir;
        EXPECT_EQ(outcome.err, "veilmark-cli: Folder does not exist: " + dir +
                                   ". Please select another folder.\n");
    }
    const CliOutcome outcome = RunWith({"--output-dir=", folder / "a.txt"});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.err, kNoFolder);
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt"));
}

// An empty tree exits 0 with "No files added", unlike the missing-path case, which exits 2.
TEST(CliTest, EmptyFolderAddsNoFilesAndNothingFailed) {
    TempFolder folder;
    folder.MakeFolder("empty/sub");
    const CliOutcome outcome = RunWith({folder / "empty"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, kNoFilesAdded);
}

// "~lock.txt" and ".hidden" are skipped, leaving a.txt, b.log and c, which is 3 files. The
// addresses are one in a.txt plus two in b.log, which is 3. A name without an extension gets
// "_Anonymized" appended, as c_Anonymized shows.
TEST(CliTest, FolderAddsItsWholeTreeLikeADroppedFolder) {
    TempFolder folder;
    ::mkdir((folder / "tree").c_str(), 0755);
    ::mkdir((folder / "tree/sub").c_str(), 0755);
    ::mkdir((folder / "out").c_str(), 0755);
    WriteBytes(folder / "tree/a.txt", "a@b.com");
    WriteBytes(folder / "tree/~lock.txt", "lock@b.com");
    WriteBytes(folder / "tree/.hidden", "hidden@b.com");
    WriteBytes(folder / "tree/sub/b.log", "b@c.org b@c.org");
    WriteBytes(folder / "tree/sub/c", "no address");
    const CliOutcome outcome = RunWith({"--output-dir", folder / "out", folder / "tree"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "3 files, 3 addresses masked\n");
    EXPECT_THAT(folder.Names("out"), ElementsAre("a_Anonymized.txt", "sub"));
    EXPECT_THAT(folder.Names("out/sub"), ElementsAre("b_Anonymized.log", "c_Anonymized"));
    EXPECT_EQ(ReadBytes(folder / "out/sub/b_Anonymized.log"), "x@x.org x@x.org");
}

// Trailing slashes on both paths don't change placement: results mirror the tree below out, and
// "top" under the short mask becomes "t..".
TEST(CliTest, TreeKeepsItsShapeBelowTheOutputDir) {
    TempFolder folder;
    folder.MakeFolder("out");
    folder.WriteFile("tree/x.txt", "top@b.com");
    folder.WriteFile("tree/one/x.txt", "one@b.com");
    folder.WriteFile("tree/one/two/x.txt", "two@b.com");
    folder.WriteFile("tree/one/y.txt", "y@b.com");
    // y.txt given by itself as well: that entry's result goes straight into the output dir.
    const CliOutcome outcome = RunWith(
        {"--short", "--output-dir", folder / "out/", folder / "tree/one/y.txt", folder / "tree/"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(ReadBytes(folder / "out/x_Anonymized.txt"), "t..@b.com");
    EXPECT_EQ(ReadBytes(folder / "out/one/x_Anonymized.txt"), "o..@b.com");
    EXPECT_EQ(ReadBytes(folder / "out/one/two/x_Anonymized.txt"), "t..@b.com");
    EXPECT_THAT(folder.Names("out"), ElementsAre("one", "x_Anonymized.txt", "y_Anonymized.txt"));
    EXPECT_THAT(folder.Names("out/one"),
                ElementsAre("two", "x_Anonymized.txt", "y_Anonymized.txt"));
    EXPECT_THAT(folder.Names("tree/one"), ElementsAre("two", "x.txt", "y.txt"));
}

// A regular file at out/sub blocks the subfolder, so only z.txt fails, with step 128, and a.txt is
// still written; any failed entry makes the exit code 1.
TEST(CliTest, SubfolderThatCannotBeMadeFailsThatEntryAlone) {
    TempFolder folder;
    folder.WriteFile("out/sub", "a file where the folder would go");
    folder.WriteFile("tree/a.txt", "a@b.com");
    folder.WriteFile("tree/sub/z.txt", "z@b.com");
    const CliOutcome outcome =
        RunWith({"--quiet", "--output-dir", folder / "out", folder / "tree"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "veilmark-cli: " + folder / "tree/sub/z.txt" +
                               ": cannot create folder " + folder / "out/sub" +
                               ": Not a directory (" + kStartRun + "at line 128)\n");
    EXPECT_EQ(ReadBytes(folder / "out/a_Anonymized.txt"), "x@x.com");
}

// Each run counts 3 files: a.txt, sub/b and sub/c_Anonymized, which has no c beside it and so is
// masked into c_Anonymized_Anonymized. On the second run the results of the first run beside their
// inputs are not counted, so the count stays at 3.
TEST(CliTest, SecondRunOverATreeRefreshesItsResults) {
    TempFolder folder;
    folder.WriteFile("tree/a.txt", "a@b.com");
    folder.WriteFile("tree/sub/b", "b@b.com");
    folder.WriteFile("tree/sub/c_Anonymized", "mine, no c beside me");
    for (int run = 1; run <= 2; ++run) {
        const CliOutcome outcome = RunWith({folder / "tree"});
        EXPECT_EQ(outcome.exitCode, 0) << run;
        EXPECT_EQ(outcome.err, "3 files, 2 addresses masked\n") << run;
    }
    EXPECT_THAT(folder.Names("tree"), ElementsAre("a.txt", "a_Anonymized.txt", "sub"));
    EXPECT_THAT(folder.Names("tree/sub"),
                ElementsAre("b", "b_Anonymized", "c_Anonymized", "c_Anonymized_Anonymized"));
}

// Names that hold line breaks, escape sequences, C1 controls and bytes that are not UTF-8.
constexpr const char* kHostileName = "a\nb\x1b[31mred\xc2\x9b\xff.txt";
constexpr const char* kHostileShown = "a\\nb\\x1b[31mred\\u009b\\xff.txt";

// A missing file with that name fails, and its whole report stays on a single line with no escape
// byte.
TEST(CliTest, HostileNamesStayOnOneLineOfReport) {
    TempFolder folder;
    const std::string missing = folder / kHostileName;
    const CliOutcome outcome = RunWith({"--quiet", missing});
    EXPECT_EQ(outcome.exitCode, 1);
    ASSERT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("veilmark-cli: " + folder / kHostileShown + ": "))
        << outcome.err;
    EXPECT_THAT(outcome.err, Not(HasSubstr("\x1b")));
}

// On a terminal the progress line shows the escaped form too, so no colour sequence from the name
// reaches the terminal.
TEST(CliTest, HostileNamesAreEscapedInTheProgressLine) {
    TempFolder folder;
    const std::string file = folder.WriteFile(kHostileName, "a@b.com");
    CliInvocation invocation;
    invocation.arguments = {file};
    invocation.errorToTerminal = true;
    const CliOutcome outcome = RunCli(invocation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr(std::string("[1/1] Processing: ") + kHostileShown));
    EXPECT_THAT(outcome.err, Not(HasSubstr("\x1b[31m")));
}

// As a user who may not enter every folder of the tree (tests run as root, who may).
TEST(CliTest, FolderThatCannotBeEnteredIsReportedAndFails) {
    // Both setpriv and the nobody user and nogroup group are needed to run the program without
    // root's right to enter any folder.
    if (::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "setpriv is missing: cannot run as another user";
    }
    TempFolder folder;
    // Mode 0755 lets the unprivileged user pass through the temporary folder, and out at 0777 lets
    // it write there.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    folder.WriteFile("tree/a.txt", "a@b.com");
    folder.WriteFile("tree/sub/z.txt", "z@b.com");
    folder.MakeFolder("out");
    ASSERT_EQ(::chmod((folder / "out").c_str(), 0777), 0);
    // Mode 0 on tree/sub makes it impossible to enter for that user.
    ASSERT_EQ(::chmod((folder / "tree/sub").c_str(), 0), 0);
    CliInvocation invocation;
    invocation.wrapper = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    invocation.arguments = {"--output-dir", folder / "out", folder / "tree"};
    // The permissions are restored right after the run, before any check, so the tree is
    // traversable again whatever the checks find.
    const CliOutcome outcome = RunCli(invocation);
    ::chmod((folder / "tree/sub").c_str(), 0755);
    EXPECT_EQ(outcome.exitCode, 1);
    // The folder is named with a trailing slash, and the summary counts only a.txt.
    EXPECT_EQ(outcome.err, "veilmark-cli: cannot enter folder " + folder / "tree/sub/" +
                               ": Permission denied\n1 files, 1 addresses masked\n");
    EXPECT_THAT(folder.Names("out"), ElementsAre("a_Anonymized.txt"));
}

TEST(CliTest, FailedEntryIsReportedAndTheOthersAreWritten) {
    TempFolder folder;
    WriteBytes(folder / "good.txt", "a@b.com");
    const std::string missing = folder / "missing.txt";
    // The missing file comes first, so its failure line precedes the summary for the one good
    // file.
    const CliOutcome outcome = RunWith({missing, folder / "good.txt"});
    EXPECT_EQ(outcome.exitCode, 1);
    // If no newline were found, npos + 1 wraps to 0 and firstLine is empty, so the checks below
    // fail instead of reading past the text.
    const std::string firstLine = outcome.err.substr(0, outcome.err.find('\n') + 1);
    EXPECT_TRUE(firstLine.starts_with("veilmark-cli: " + missing + ": ")) << firstLine;
    EXPECT_THAT(firstLine, HasSubstr("No such file or directory"));
    EXPECT_TRUE(firstLine.ends_with(std::string(" (") + kStartRun + "at line 140)\n")) << firstLine;
    EXPECT_EQ(outcome.err.substr(firstLine.size()), "1 files, 1 addresses masked\n");
    EXPECT_EQ(ReadBytes(folder / "good_Anonymized.txt"), "x@x.com");
}

TEST(CliTest, OutputNamingTheInputIsReportedAndTheInputKept) {
    TempFolder folder;
    ::mkdir((folder / "out").c_str(), 0755);
    WriteBytes(folder / "a.txt", "a@b.com");
    // The hard link makes the output path name the input file itself; the run must refuse it, with
    // step 136, and leave the input bytes unchanged.
    ASSERT_EQ(::link((folder / "a.txt").c_str(), (folder / "out/a_Anonymized.txt").c_str()), 0);
    const CliOutcome outcome =
        RunWith({"--quiet", "--output-dir", folder / "out", folder / "a.txt"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("at line 136)\n"));
    EXPECT_EQ(ReadBytes(folder / "a.txt"), "a@b.com");
}

class StandardInputTest : public ::testing::TestWithParam<TextFormat> {};

// Each row feeds the same text in one format and expects the output in that same format. "Jörg"
// outside the address stays, and joerg and mails become five x each. TMPDIR points at an empty
// folder, so any spool file left behind would show there.
TEST_P(StandardInputTest, FiltersInTheInputsFormatAndLeavesNoSpool) {
    TempFolder temporary;
    CliInvocation invocation;
    invocation.arguments = {"-"};
    invocation.input = EncodeFile(GetParam(), U"To: J\u00F6rg <joerg@mails.com>\r\n");
    invocation.temporaryDir = temporary.Path();
    const CliOutcome outcome = RunCli(invocation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, EncodeFile(GetParam(), U"To: J\u00F6rg <xxxxx@xxxxx.com>\r\n"));
    EXPECT_THAT(temporary.Names(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Formats, StandardInputTest,
                         ::testing::Values(TextFormat::Ansi, TextFormat::Utf8, TextFormat::Utf16Le,
                                           TextFormat::Utf16Be, TextFormat::Utf32Le),
                         [](const auto& row) { return std::string(FormatName(row.param)); });

// The short mask also applies when filtering standard input to standard output.
TEST(CliTest, StandardInputWithTheShortMask) {
    CliInvocation invocation;
    invocation.arguments = {"--short", "-"};
    invocation.input = "ann@example.org\n";
    const CliOutcome outcome = RunCli(invocation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "a..@example.org\n");
}

// The same invocation is run twice. Standard error in a file gets no progress line, and on a
// terminal it shows "[1/1] Processing:" with the file name alone, not the full path.
TEST(CliTest, ShowsProgressOnlyOnATerminal) {
    TempFolder folder;
    WriteBytes(folder / "a.txt", "a@b.com");
    CliInvocation invocation;
    invocation.arguments = {folder / "a.txt"};
    EXPECT_THAT(RunCli(invocation).err, Not(HasSubstr("Processing")));
    invocation.errorToTerminal = true;
    const CliOutcome outcome = RunCli(invocation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.err, HasSubstr("[1/1] Processing: a.txt"));
    EXPECT_THAT(outcome.err, HasSubstr("1 files, 1 addresses masked"));
}

// The descriptors of process pid that lead into folder (a spool without a name shows as
// "folder/#1234 (deleted)").
std::vector<std::string> OpenFilesIn(int pid, const std::string& folder) {
    // Errors are ignored, so a process that has ended yields an empty list, and a descriptor that
    // vanishes between listing and reading yields an empty target that is skipped.
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
        // rfind with position 0 is a prefix test; the trailing "/" keeps a sibling folder whose
        // name merely starts the same way from matching.
        if (target.rfind(folder + "/", 0) == 0) {
            found.push_back(target);
        }
    }
    return found;
}

class KilledWhileSpoolingTest : public ::testing::TestWithParam<int> {};

TEST_P(KilledWhileSpoolingTest, InterruptedWhileReadingStandardInputLeavesNoSpool) {
    TempFolder temporary;
    int pipe = -1;
    const int pid = test::StartCliOnOpenPipe({"-"}, temporary.Path(), pipe);
    // No newline and no end of input, so the program keeps waiting for more while it holds these 8
    // bytes.
    ASSERT_EQ(::write(pipe, "a@b.com ", 8), 8);
    // The open spool shows that the program is reading; give it a few seconds at most.
    for (int i = 0; i < 500 && OpenFilesIn(pid, temporary.Path()).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(OpenFilesIn(pid, temporary.Path()).empty());
    // The unmasked input it holds is under no name that anyone could open.
    EXPECT_THAT(temporary.Names(), IsEmpty());
    ::kill(pid, GetParam());
    const CliOutcome outcome = test::WaitForCli(pid, 10);
    ::close(pipe);
    // With either signal the process must end by that signal rather than exit normally.
    EXPECT_EQ(outcome.signal, GetParam());
    // SIGKILL cannot be caught, so an empty folder here means the spool never had a name at all.
    EXPECT_THAT(temporary.Names(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileSpoolingTest, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& row) {
                             return std::string(row.param == SIGKILL ? "Kill" : "Terminate");
                         });

}  // namespace
}  // namespace veilmark
