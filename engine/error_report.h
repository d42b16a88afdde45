#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace veilmark {

// Where users send a screenshot of an error report.
inline constexpr std::string_view kSupportAddress = "support@veilmark.example.com";

// One failure caught by a reporting procedure.
struct ErrorReport {
    std::string origin;       // names the reporting procedure, "in <procedure> "
    int step = 0;             // the numbered step in force when the failure arose
    std::string description;  // the failure's own wording, may be empty

    bool operator==(const ErrorReport&) const = default;
};

// The exact text of the report box: description, CR LF, origin + "at line " + step, CR, CR,
// and the request to send a screenshot.
std::string BuildReportText(const ErrorReport& report);

// Receives the reports of reporting procedures. The window shows each as a box and returns when
// the user has pressed OK; the command line prints a line.
class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void Report(const ErrorReport& report) = 0;
};

// Drops every report; for callers that have no one to tell.
class NullReporter final : public Reporter {
public:
    void Report(const ErrorReport&) override {}
};
NullReporter& DiscardReports();

// Keeps every report, in order; for tests and for callers that show them later.
class CollectingReporter final : public Reporter {
public:
    void Report(const ErrorReport& report) override { reports.push_back(report); }
    std::vector<ErrorReport> reports;
};

// The description of a caught failure, in the words of whatever raised it.
std::string DescribeCurrentException();

// A reporting procedure: each numbered step runs through Step(); a failure inside a step is
// reported with that step's number, and the procedure goes on with its next step.
class StepProcedure {
public:
    StepProcedure(std::string_view origin, Reporter& reporter)
        : origin_(origin), reporter_(&reporter) {}

    // Runs one numbered step. Returns false when it failed (and was reported).
    template <class Action>
    bool Step(int number, Action&& action) {
        step_ = number;
        try {
            action();
            return true;
        } catch (...) {
            reporter_->Report(
                ErrorReport{std::string(origin_), number, DescribeCurrentException()});
            return false;
        }
    }

    int StepInForce() const { return step_; }
    std::string_view Origin() const { return origin_; }

private:
    std::string_view origin_;
    Reporter* reporter_;
    int step_ = 0;
};

}  // namespace veilmark
