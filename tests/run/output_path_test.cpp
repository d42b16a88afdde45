/*
 * Checks OutputPathFor against a table of rows, each giving an input path, an output mode, a
 * folder text and the path the masked copy should get. Each run of the parameterized test takes
 * one row and compares the two paths. The row's name serves as the test's name and, through
 * PrintTo, as its printed parameter.
 */
#include "run/output_path.h"

#include <gtest/gtest.h>

namespace veilmark {
namespace {

struct OutputPathCase {
    // Must hold only letters, digits and underscores and be unique across rows, since gtest uses
    // it as the test's name.
    const char* name;
    const char* input;
    OutputMode mode;
    // Only ChosenFolder mode uses this; "/out" and "/out/" give the same path.
    const char* outputFolder;
    const char* expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const OutputPathCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputPathTest : public ::testing::TestWithParam<OutputPathCase> {};

// Only the final dot counts, and only within the file name: "/in/a.b.txt" becomes
// "/in/a.b_Anonymized.txt", while "/in.d/README" gets the suffix at its end.
TEST_P(OutputPathTest, FormsTheMaskedCopysPath) {
    const OutputPathCase& c = GetParam();
    EXPECT_EQ(OutputPathFor(c.input, c.mode, c.outputFolder), c.expected);
}

constexpr OutputMode kBeside = OutputMode::SourceFolder;
constexpr OutputMode kChosen = OutputMode::ChosenFolder;

INSTANTIATE_TEST_SUITE_P(
    Names, OutputPathTest,
    ::testing::Values(
        OutputPathCase{"Plain", "/in/report.txt", kBeside, "", "/in/report_Anonymized.txt"},
        OutputPathCase{"OnlyTheLastExtensionMoves", "/in/a.b.txt", kBeside, "",
                       "/in/a.b_Anonymized.txt"},
        OutputPathCase{"LeadingDotOnly", "/in/.cfg", kBeside, "", "/in/.cfg_Anonymized.cfg"},
        OutputPathCase{"BareLeadingDotOnly", ".cfg", kBeside, "", ".cfg_Anonymized.cfg"},
        OutputPathCase{"NoDot", "/in/README", kBeside, "", "/in/README_Anonymized"},
        OutputPathCase{"NoDotInDottedFolder", "/in.d/README", kBeside, "",
                       "/in.d/README_Anonymized"},
        OutputPathCase{"EndsInDot", "/in/name.", kBeside, "", "/in/name_Anonymized."},
        OutputPathCase{"ChosenFolderIgnoresTheInputsFolder", "/in/report.txt", kChosen, "/out",
                       "/out/report_Anonymized.txt"},
        OutputPathCase{"ChosenFolderWithSeparator", "/in/report.txt", kChosen, "/out/",
                       "/out/report_Anonymized.txt"},
        OutputPathCase{"SourceFolderIgnoresTheFolderText", "/in/report.txt", kBeside, "/out",
                       "/in/report_Anonymized.txt"},
        OutputPathCase{"RelativeChosenFolder", "/in/report.txt", kChosen, "out",
                       "out/report_Anonymized.txt"},
        OutputPathCase{"RelativeInput", "sub/report.txt", kBeside, "", "sub/report_Anonymized.txt"},
        OutputPathCase{"BareNameStaysInTheCurrentFolder", "report.txt", kBeside, "",
                       "report_Anonymized.txt"},
        OutputPathCase{"UnicodeName", "/in/r\xC3\xA9sum\xC3\xA9.txt", kBeside, "",
                       "/in/r\xC3\xA9sum\xC3\xA9_Anonymized.txt"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace veilmark
