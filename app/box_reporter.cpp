/*
 * Turns an error report into box text and shows it through Dialogs on the window's thread, waiting
 * there until the box is dismissed. The reporter's ReportTitle picks the box's title.
 */
#include "app/box_reporter.h"

#include "app/app_title.h"
#include "app/dialogs.h"
#include "app/window_thread_calls.h"

namespace veilmark {

QString ReportBoxText(const ErrorReport& report) {
    QString text = QString::fromStdString(BuildReportText(report));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

BoxReporter::BoxReporter(WindowThreadCalls& calls, Dialogs& dialogs, ReportTitle title)
    : calls_(calls), dialogs_(dialogs), title_(title) {}

void BoxReporter::Report(const ErrorReport& report) {
    // The text is built on the calling thread, and the lambda captures the text by value rather
    // than the report.
    const QString text = ReportBoxText(report);
    calls_.RunAndWait([this, text] {
        dialogs_.Report(text, title_ == ReportTitle::ApplicationError
                                  ? QStringLiteral("Application Error")
                                  : ApplicationTitle());
    });
}

}  // namespace veilmark
