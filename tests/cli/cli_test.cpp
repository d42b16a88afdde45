#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/cli/cli_process.h"
#include "tests/run/encoded_text.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using testing::CliInvocation;
using testing::CliOutcome;
using ::testing::ElementsAre;
using testing::EncodeFile;
using testing::FormatName;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempFolder;
using testing::WriteBytes;

constexpr const char* kNoFilesAdded = "veilmark-cli: No files added.\n";
constexpr const char* kNoFolder =
    "veilmark-cli: Folder does not exist. Please select another folder.\n";
constexpr const char* kStartRun = "in Maskwright2021/08/31.Form1.PushButton2_Click ";

CliOutcome RunWith(std::vector<std::string> arguments) {
    CliInvocation invocation;
    invocation.arguments = std::move(arguments);
    return RunCli(invocation);
}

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

TEST_P(UsageTest, AnswersWithItsExitCode) {
    const UsageCase& c = GetParam();
    const CliOutcome outcome = RunWith(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_THAT(outcome.out, HasSubstr(c.out));
    EXPECT_THAT(outcome.err, HasSubstr(c.err));
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageTest,
    ::testing::Values(
        UsageCase{"Help",
                  {"--help"},
                  0,
                  "Usage: veilmark-cli [--short] [--output-dir DIR] [--quiet] PATH...\n",
                  ""},
        UsageCase{"Version", {"--version"}, 0, "veilmark-cli " VEILMARK_VERSION "\n", ""},
        UsageCase{"UnknownOption", {"--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        UsageCase{"OutputDirWithoutFolder", {"--output-dir"}, 2, "", "Usage:"},
        UsageCase{"StandardInputAndPaths", {"-", "a.txt"}, 2, "", "Usage:"},
        UsageCase{"StandardInputAndOutputDir", {"--output-dir", "/tmp", "-"}, 2, "", "Usage:"},
        UsageCase{"NoPath", {}, 2, "", kNoFilesAdded},
        UsageCase{"NoPathEvenWithAMissingOutputDir",
                  {"--output-dir", "/nonexistent/veilmark"},
                  2,
                  "",
                  kNoFilesAdded}),
    [](const auto& info) { return std::string(info.param.name); });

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

TEST(CliTest, ShortMaskIntoTheOutputDirQuietly) {
    TempFolder folder;
    ::mkdir((folder / "out").c_str(), 0755);
    WriteBytes(folder / "a.txt", "ann@example.org");
    const CliOutcome outcome =
        RunWith({"--short", "--quiet", "--output-dir", folder / "out", folder / "a.txt"});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadBytes(folder / "out/a_Anonymized.txt"), "a..@example.org");
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt", "out"));
}

TEST(CliTest, MissingOutputDirIsRefusedAndNothingIsWritten) {
    TempFolder folder;
    WriteBytes(folder / "a.txt", "ann@example.org");
    for (const std::string& dir : {folder / "missing", folder / "a.txt", std::string()}) {
        const CliOutcome outcome = RunWith({"--output-dir=" + dir, folder / "a.txt"});
        EXPECT_EQ(outcome.exitCode, 2) << dir;
        EXPECT_EQ(outcome.err, kNoFolder) << dir;
    }
    EXPECT_THAT(folder.Names(), ElementsAre("a.txt"));
}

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
    EXPECT_THAT(folder.Names("out"),
                ElementsAre("a_Anonymized.txt", "b_Anonymized.log", "c_Anonymized"));
    EXPECT_EQ(ReadBytes(folder / "out/b_Anonymized.log"), "x@x.org x@x.org");
}

TEST(CliTest, FailedEntryIsReportedAndTheOthersAreWritten) {
    TempFolder folder;
    WriteBytes(folder / "good.txt", "a@b.com");
    const std::string missing = folder / "missing.txt";
    const CliOutcome outcome = RunWith({missing, folder / "good.txt"});
    EXPECT_EQ(outcome.exitCode, 1);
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
    ASSERT_EQ(::link((folder / "a.txt").c_str(), (folder / "out/a_Anonymized.txt").c_str()), 0);
    const CliOutcome outcome =
        RunWith({"--quiet", "--output-dir", folder / "out", folder / "a.txt"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(outcome.err, HasSubstr("at line 136)\n"));
    EXPECT_EQ(ReadBytes(folder / "a.txt"), "a@b.com");
}

class StandardInputTest : public ::testing::TestWithParam<TextFormat> {};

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
                         ::testing::Values(TextFormat::Ansi, TextFormat::Utf8, TextFormat::Unicode,
                                           TextFormat::UnicodeBigEndian, TextFormat::Utf32),
                         [](const auto& info) { return std::string(FormatName(info.param)); });

TEST(CliTest, StandardInputWithTheShortMask) {
    CliInvocation invocation;
    invocation.arguments = {"--short", "-"};
    invocation.input = "ann@example.org\n";
    const CliOutcome outcome = RunCli(invocation);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.out, "a..@example.org\n");
}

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

TEST(CliTest, InterruptedWhileReadingStandardInputLeavesNoSpool) {
    TempFolder temporary;
    int pipe = -1;
    const int pid = testing::StartCliOnOpenPipe({"-"}, temporary.Path(), pipe);
    ASSERT_EQ(::write(pipe, "a@b.com ", 8), 8);
    // The spool folder shows that the program is reading; give it a few seconds at most.
    for (int i = 0; i < 500 && temporary.Names().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(temporary.Names().empty());
    ::kill(pid, SIGTERM);
    const CliOutcome outcome = testing::WaitForCli(pid, 10);
    ::close(pipe);
    EXPECT_EQ(outcome.signal, SIGTERM);
    EXPECT_THAT(temporary.Names(), IsEmpty());
}

}  // namespace
}  // namespace veilmark
