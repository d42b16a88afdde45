#pragma once

#include <QString>

#include "engine/error_report.h"

namespace veilmark {

class Dialogs;
class WindowThreadCalls;

// The title an error box carries: "Application Error", or the application title for the
// folder scan's reports.
enum class ReportTitle { ApplicationError, ApplicationTitle };

// The report text as the box shows it: its bare carriage returns become line breaks too.
QString ReportBoxText(const ErrorReport& report);

// Shows each report as the error box on the window's thread, from whatever thread reports, and
// returns once the user has pressed OK (or at once when the window is closing).
class BoxReporter final : public Reporter {
public:
    BoxReporter(WindowThreadCalls& calls, Dialogs& dialogs, ReportTitle title);
    void Report(const ErrorReport& report) override;

private:
    WindowThreadCalls& calls_;
    Dialogs& dialogs_;
    ReportTitle title_;
};

}  // namespace veilmark
