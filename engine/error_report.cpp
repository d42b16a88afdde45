/*
 * Builds the report box's text, keeps one shared reporter that drops reports, and turns the
 * exception being handled into its description.
 */
#include "engine/error_report.h"

#include <system_error>

namespace veilmark {

std::string BuildReportText(const ErrorReport& report) {
    std::string text = report.description;
    text += "\r\n";
    text += report.origin;
    text += "at line ";
    text += std::to_string(report.step);
    text += "\r\r";
    text += "Please email screenshot of this message to ";
    text += kSupportAddress;
    return text;
}

NullReporter& DiscardReports() {
    static NullReporter reporter;
    return reporter;
}

std::string DescribeCurrentException() {
    try {
        // Must run inside a catch handler. Rethrowing exposes the exception's type, and only
        // std::exception yields wording; anything else gives an empty description.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return {};
    }
}

}  // namespace veilmark
