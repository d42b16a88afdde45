// The proof options of veilmark-cli on the real binary: --extended, --check, --list, --report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// input becomes standard input; the default is an empty one.
CliOutcome RunWith(std::vector<std::string> arguments, std::string input = {}) {
    CliInvocation invocation;
    invocation.arguments = std::move(arguments);
    invocation.input = std::move(input);
    return RunCli(invocation);
}

// Addresses that the fixed pattern leaves (as the Debian copyright file of perl holds
// "mjd-perl-memoize+@plover.com"), two it finds, punctuation around them, and texts that are no
// address.
constexpr std::u32string_view kMixedText =
    U"To: \u201cann+tag@x.org\u201d, <jos\u00e9@ex\u00e4mple.de>; bob@y.com.\n"
    U"{o'neil@mail.ie} \u043f\u0451\u0442\u0440@\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444 "
    U"and ann+tag@X.org again. ann+@x.org; no address: +@x.org, @x.org, a@b.c\n";

// Its full masking with --extended: one "x" per code unit of 16 or 32 bits...
constexpr std::u32string_view kMaskedInWideUnits =
    U"To: \u201cxxxxxxx@x.org\u201d, <xxxx@xxxxxxx.de>; xxx@x.com.\n"
    U"{xxxxxx@xxxx.ie} xxxx@xxxxxx.\u0440\u0444 "
    U"and xxxxxxx@x.org again. xxxx@x.org; no address: +@x.org, @x.org, a@b.c\n";
// ... and per byte, where a letter beyond ASCII is two bytes.
constexpr std::u32string_view kMaskedInBytes =
    U"To: \u201cxxxxxxx@x.org\u201d, <xxxxx@xxxxxxxx.de>; xxx@x.com.\n"
    U"{xxxxxx@xxxx.ie} xxxxxxxx@xxxxxxxxxxxx.\u0440\u0444 "
    U"and xxxxxxx@x.org again. xxxx@x.org; no address: +@x.org, @x.org, a@b.c\n";

// Runs over all six formats, including Utf32Be.
class ExtendedFormatTest : public ::testing::TestWithParam<TextFormat> {};

// The steps are: mask with --extended, check that the result is clean, then check that the input
// lists what was found.
TEST_P(ExtendedFormatTest, MasksOnlyInsideAddressesAndTheResultChecksClean) {
    const TextFormat format = GetParam();
    TempFolder folder;
    const std::string input = folder.WriteFile("mixed.txt", EncodeFile(format, kMixedText));

    const CliOutcome masked = RunWith({"--quiet", "--extended", input});
    ASSERT_EQ(masked.exitCode, 0) << masked.err;
    const std::string result = ReadBytes(folder / "mixed_Anonymized.txt");
    // Formats of one-byte units expect kMaskedInBytes; "josé", for example, becomes five x there
    // and four x in 16- or 32-bit units.
    const bool bytes = UnitWidth(format) == 1;
    EXPECT_EQ(result, EncodeFile(format, bytes ? kMaskedInBytes : kMaskedInWideUnits));

    const CliOutcome resultCheck = RunWith({"--check", folder / "mixed_Anonymized.txt"});
    EXPECT_EQ(resultCheck.exitCode, 0) << resultCheck.out;
    EXPECT_THAT(resultCheck.out, IsEmpty());

    const CliOutcome inputCheck = RunWith({"--check", "--list", "--quiet", input});
    EXPECT_EQ(inputCheck.exitCode, 1);
    EXPECT_EQ(inputCheck.out, input +
                                  ": 7 unmasked occurrences of 6 addresses\n"
                                  "\tann+tag@x.org\n\tjos\u00e9@ex\u00e4mple.de\n\tbob@y.com\n"
                                  "\to'neil@mail.ie\n"
                                  "\t\u043f\u0451\u0442\u0440@\u043f\u0440\u0438\u043c\u0435\u0440."
                                  "\u0440\u0444\n\tann+@x.org\n");
    // With --quiet the check prints no summary to standard error.
    EXPECT_THAT(inputCheck.err, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ExtendedFormatTest,
                         ::testing::Values(TextFormat::Ansi, TextFormat::Utf8, TextFormat::Utf16Le,
                                           TextFormat::Utf16Be, TextFormat::Utf32Le,
                                           TextFormat::Utf32Be),
                         [](const auto& row) { return std::string(FormatName(row.param)); });

// é and ä inside the address are masked as letters, so "josé" gives four x. The quote and dash
// bytes around it and "café" outside it stay as they are.
TEST(ProofTest, WindowsLettersCountAndItsQuotesDoNot) {
    TempFolder folder;
    // "josé@exämple.de" between Windows-1252 curly quotes, and "café" in front.
    const std::string input =
        folder.WriteFile("w.txt", "caf\xe9 \x93jos\xe9@ex\xe4mple.de\x94 \x96 ann@x.org\n");
    ASSERT_EQ(RunWith({"--quiet", "--extended", input}).exitCode, 0);
    EXPECT_EQ(ReadBytes(folder / "w_Anonymized.txt"),
              "caf\xe9 \x93xxxx@xxxxxxx.de\x94 \x96 xxx@x.org\n");
}

TEST(ProofTest, DefaultResultKeepsWhatThePatternLeavesAndSaysSo) {
    TempFolder folder;
    const std::string text = "ann+tag@x.org and bob@y.com\n";
    const std::string input = folder.WriteFile("a.txt", text);
    const CliOutcome masked = RunWith({input});
    EXPECT_EQ(masked.exitCode, 0);
    EXPECT_EQ(masked.err,
              "1 files, 1 addresses masked; 1 address-like text left as is (see --extended)\n");
    EXPECT_EQ(ReadBytes(folder / "a_Anonymized.txt"), "ann+tag@x.org and xxx@x.com\n");

    const CliOutcome check = RunWith({"--check", "--list", folder / "a_Anonymized.txt"});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.out, folder / "a_Anonymized.txt" +
                             ": 1 unmasked occurrence of 1 address\n\tann+tag@x.org\n");
}

// Under the short mask "jörg" is 5 bytes in UTF-8, so it becomes "j" and four dots, and "bücher"
// stays. The result checks clean only when --short is given again.
TEST(ProofTest, ShortMaskedResultChecksCleanOnlyInItsMode) {
    TempFolder folder;
    const std::string input =
        folder.WriteFile("a.txt", "ann+tag@x.org, j\u00f6rg@b\u00fccher.de\n");
    ASSERT_EQ(RunWith({"--quiet", "--short", "--extended", input}).exitCode, 0);
    const std::string result = folder / "a_Anonymized.txt";
    EXPECT_EQ(ReadBytes(result), "a......@x.org, j....@b\u00fccher.de\n");
    EXPECT_EQ(RunWith({"--check", "--short", result}).exitCode, 0);
    EXPECT_EQ(RunWith({"--check", result}).exitCode, 1);
}

// All three files are checked, including the result file, but only leak.txt is reported. Adding a
// file that cannot be opened raises the exit code from 1 to 2, and a single clean file gives 0.
TEST(ProofTest, TreeWithAnUnmaskedFileExitsOneAndAFailureTwo) {
    TempFolder folder;
    folder.MakeFolder("tree/sub");
    folder.WriteFile("tree/clean.txt", "nothing to see\n");
    folder.WriteFile("tree/sub/leak.txt", "write to ann+tag@x.org\n");
    folder.WriteFile("tree/sub/leak_Anonymized.txt", "write to xxxxxxx@x.org\n");

    const CliOutcome tree = RunWith({"--check", folder / "tree"});
    EXPECT_EQ(tree.exitCode, 1);
    EXPECT_EQ(tree.out, folder / "tree/sub/leak.txt" + ": 1 unmasked occurrence of 1 address\n");
    EXPECT_EQ(tree.err, "3 files checked, 1 file with unmasked addresses\n");

    const CliOutcome failing = RunWith({"--check", folder / "tree", folder / "missing.txt"});
    EXPECT_EQ(failing.exitCode, 2);
    EXPECT_THAT(failing.err, HasSubstr("veilmark-cli: cannot open file " + folder / "missing.txt" +
                                       ": No such file or directory\n"));

    EXPECT_EQ(RunWith({"--check", folder / "tree/clean.txt"}).exitCode, 0);
}

// Standard input is reported under the name "-", after clean.txt, which yields no line; the
// brackets around the address are not part of it.
TEST(ProofTest, StandardInputIsCheckedInItsPlace) {
    TempFolder folder;
    const std::string clean = folder.WriteFile("clean.txt", "xxx@x.org\n");
    const CliOutcome outcome =
        RunWith({"--check", "--list", "--quiet", clean, "-"}, "mail [jo@x.org]\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, "-: 1 unmasked occurrence of 1 address\n\tjo@x.org\n");
}

// The newline in the name is shown as "\n", and the escape byte in front of the address is not
// listed with it.
TEST(ProofTest, ListEscapesControlCharactersInNamesAndAddresses) {
    TempFolder folder;
    const std::string input = folder.WriteFile("a\nb.txt",
                                               "\x1b"
                                               "ann@x.org\n");
    const CliOutcome outcome = RunWith({"--check", "--list", "--quiet", input});
    EXPECT_EQ(outcome.out, folder.Path() +
                               "/a\\nb.txt: 1 unmasked occurrence of 1 address\n"
                               "\tann@x.org\n");
}

// The usage errors are: --list without --check, --check with --output-dir, --check without a path,
// --report without its file, and --report with standard input.
TEST(ProofTest, UsageOfTheProofOptions) {
    EXPECT_EQ(RunWith({"--list", "a.txt"}).exitCode, 2);
    EXPECT_EQ(RunWith({"--check", "--output-dir", "/tmp", "a.txt"}).exitCode, 2);
    EXPECT_EQ(RunWith({"--check"}).exitCode, 2);
    EXPECT_EQ(RunWith({"--report"}).exitCode, 2);
    EXPECT_EQ(RunWith({"--report", "r.jsonl", "-"}).exitCode, 2);
}

// The bytes a JSON string stands for, "\udcXX" taken back to byte XX as Python's
// surrogateescape does; only the escapes the report writes are read.
std::string DecodeJsonString(std::string_view json) {
    std::string bytes;
    for (std::size_t i = 1; i + 1 < json.size(); ++i) {
        if (json[i] != '\\') {
            bytes += json[i];
            continue;
        }
        const char kind = json[++i];
        if (kind == 'u') {
            // Four hex digits: the value fits any unsigned.
            const auto value =
                static_cast<unsigned>(std::stoul(std::string(json.substr(i + 1, 4)), nullptr, 16));
            i += 4;
            bytes += static_cast<char>(value >= 0xDC80 ? value - 0xDC00 : value);
        } else {
            bytes += kind == 'n' ? '\n' : kind == 't' ? '\t' : kind == 'r' ? '\r' : kind;
        }
    }
    return bytes;
}

TEST(ProofTest, ReportHasOneJsonLinePerEntryAndNamesRoundTrip) {
    TempFolder folder;
    const std::string hostile = folder.WriteFile("q\"\x01\xff.txt", "ann@x.org, ann@x.org\n");
    const std::string plain = folder.WriteFile("plain.txt", "nothing\n");
    const std::string missing = folder / "missing.txt";
    const std::string report = folder / "run.jsonl";

    // Entries are reported in argument order, one JSON object per line, and the failed middle
    // entry makes the exit code 1.
    const CliOutcome outcome = RunWith({"--quiet", "--report", report, hostile, missing, plain});
    EXPECT_EQ(outcome.exitCode, 1);
    const std::string root = folder.Path();
    const std::string quoted = root + "/q\\\"\\u0001\\udcff";
    EXPECT_EQ(ReadBytes(report),
              "{\"input\":\"" + quoted + ".txt\",\"output\":\"" + quoted +
                  "_Anonymized.txt\",\"format\":\"ansi\",\"bytes\":21,\"occurrences\":2,"
                  "\"addresses\":1,\"result\":\"written\"}\n"
                  "{\"input\":\"" +
                  missing +
                  "\",\"format\":null,\"bytes\":null,\"occurrences\":0,\"addresses\":0,"
                  "\"result\":\"failed\",\"description\":\"cannot open file " +
                  missing +
                  ": No such file or directory\",\"step\":140}\n"
                  "{\"input\":\"" +
                  plain + "\",\"output\":\"" + root +
                  "/plain_Anonymized.txt\",\"format\":\"ansi\",\"bytes\":8,\"occurrences\":0,"
                  "\"addresses\":0,\"result\":\"written\"}\n");
    // Decoding the quoted name must give back the exact bytes of the file name.
    EXPECT_EQ(DecodeJsonString("\"" + quoted + ".txt\""), hostile);

    // A second run replaces the report rather than appending to it. A check has no output field
    // and reports "unmasked" instead of "written".
    const CliOutcome check = RunWith({"--check", "--quiet", "--report", report, hostile});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(ReadBytes(report), "{\"input\":\"" + quoted +
                                     ".txt\",\"format\":\"ansi\",\"bytes\":21,\"occurrences\":2,"
                                     "\"addresses\":1,\"result\":\"unmasked\"}\n");
    // The report never carries an address's text, only its counts.
    EXPECT_THAT(ReadBytes(report), ::testing::Not(HasSubstr("ann@")));
}

TEST(ProofTest, ReportThatCannotBeCreatedStopsBeforeAnyWork) {
    TempFolder folder;
    const std::string input = folder.WriteFile("a.txt", "ann@x.org\n");
    // The report file's folder is missing, so the run exits 2 before masking anything, and only
    // the input remains in the folder.
    const CliOutcome outcome = RunWith({"--report", folder / "no/such/folder.jsonl", input});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_THAT(outcome.err, HasSubstr("cannot create file " + folder / "no/such/folder.jsonl"));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.txt"});
}

}  // namespace
}  // namespace veilmark
