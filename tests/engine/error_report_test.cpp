/*
 * Checks the layout of the error report text and how StepProcedure runs numbered steps. A failing
 * step is reported with its origin, number and message, and the steps after it still run.
 */
#include "engine/error_report.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/engine_origins.h"

namespace veilmark {
namespace {

// Origin texts of reports made above the engine.
constexpr std::string_view kStartRun = "in Maskwright2021/08/31.Form1.PushButton2_Click ";
// Origins given by callers above the engine, each ending in a space as passed.
constexpr std::string_view kFolderScan = "in Tarvenic2021/08/31.AddFolder.GetSubDirectories2016 ";

TEST(BuildReportText, LaysOutTheReportExactly) {
    const ErrorReport report{std::string(kStartRun), 140,
                             "cannot open file a.txt: No such file or directory"};
    // The layout is the description, a CR LF, the origin followed by "at line" and the number, two
    // CRs, and then a fixed closing request.
    EXPECT_EQ(BuildReportText(report),
              "cannot open file a.txt: No such file or directory\r\n"
              "in Maskwright2021/08/31.Form1.PushButton2_Click at line 140\r\r"
              "Please email screenshot of this message to support@veilmark.example.com");
}

TEST(BuildReportText, EmptyDescriptionStartsWithTheLineBreak) {
    const ErrorReport report{std::string(kFolderScan), 100, ""};
    // With an empty description the text begins directly with the CR LF and the origin.
    EXPECT_EQ(BuildReportText(report).substr(0, 2 + kFolderScan.size()),
              "\r\n" + std::string(kFolderScan));
}

TEST(StepProcedure, ReportsTheFailingStepAndGoesOn) {
    CollectingReporter reporter;
    StepProcedure procedure(origin::kScanner, reporter);
    std::string trail;
    procedure.Step(100, [&] { trail += "a"; });
    procedure.Step(102, [&] { throw std::runtime_error("boom"); });
    procedure.Step(104, [&] { trail += "c"; });
    // An exception with an empty message is still reported, with an empty description.
    procedure.Step(106, [&] { throw std::runtime_error(""); });

    EXPECT_EQ(trail, "ac");
    ASSERT_EQ(reporter.reports.size(), 2u);
    EXPECT_EQ(reporter.reports[0], (ErrorReport{std::string(origin::kScanner), 102, "boom"}));
    EXPECT_EQ(reporter.reports[1], (ErrorReport{std::string(origin::kScanner), 106, ""}));
    // The step in force is the last one run, 106, even though that step threw.
    EXPECT_EQ(procedure.StepInForce(), 106);
}

}  // namespace
}  // namespace veilmark
