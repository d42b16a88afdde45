/*
 * Sits between the masking run and the observer shown to the user, passing every notification on
 * unchanged while keeping one ReportRecord per input path. Every record starts as failed.
 * OnProgress sets the current entry, Report keeps that entry's first failure, and OnFileDone marks
 * it written. After the run, AddRecordsTo fills in each input's format and size from the file as
 * it now stands and hands the records to a ReportLog in list order.
 */
#include "cli/report_observer.h"

#include <exception>

#include "files/text_stream.h"

namespace veilmark::cli {
namespace {

// The input's format and size as they are now, when it can be read.
void NoteFile(ReportRecord& record) {
    try {
        const TextReader reader(record.input);
        record.format = reader.Format();
        record.bytes = reader.SizeInBytes();
    } catch (const std::exception&) {
        // Its failure is the entry's own report.
    }
}

}  // namespace

ReportObserver::ReportObserver(RunObserver& shown, const std::vector<std::string>& paths)
    : shown_(&shown) {
    for (const std::string& path : paths) {
        ReportRecord record;
        record.input = path;
        // An entry the run never reaches keeps this result, and AddRecordsTo later gives it the
        // description "not masked".
        record.result = "failed";
        records_.push_back(std::move(record));
    }
}

void ReportObserver::Report(const ErrorReport& report) {
    // entry_ is 0 before the first OnProgress, and an entry number beyond the list has no record;
    // such reports are passed on but not noted.
    if (entry_ > 0 && entry_ <= records_.size()) {
        ReportRecord& record = records_[entry_ - 1];
        // step stays 0 until the first failure is noted, so later reports for the same entry do
        // not overwrite it.
        if (record.step == 0) {
            record.description = report.description;
            record.step = report.step;
        }
    }
    shown_->Report(report);
}

void ReportObserver::OnProgress(int entry, int count, std::string_view fileName) {
    // Later Report and OnFileDone calls attach to this entry.
    entry_ = static_cast<std::size_t>(entry);
    shown_->OnProgress(entry, count, fileName);
}

void ReportObserver::OnEntryProgress(int entry, double shareDone) {
    shown_->OnEntryProgress(entry, shareDone);
}

void ReportObserver::OnMessage(std::string_view text) {
    shown_->OnMessage(text);
}

void ReportObserver::OnFileDone(std::string_view input, std::string_view output,
                                const FileCounts& counts) {
    if (entry_ > 0 && entry_ <= records_.size()) {
        ReportRecord& record = records_[entry_ - 1];
        record.output = std::string(output);
        record.occurrences = counts.occurrences;
        record.addresses = counts.addresses;
        // A written result wipes any failure noted earlier for the same entry.
        record.result = "written";
        record.description.clear();
        record.step = 0;
    }
    shown_->OnFileDone(input, output, counts);
}

void ReportObserver::OnEnd() {
    shown_->OnEnd();
}

void ReportObserver::AddRecordsTo(ReportLog& log) const {
    // record is a copy, so NoteFile and the default description change only what is logged, and
    // records_ stays as the run left it.
    for (ReportRecord record : records_) {
        NoteFile(record);
        if (record.result == "failed" && record.description.empty()) {
            record.description = "not masked";
        }
        log.Add(record);
    }
}

}  // namespace veilmark::cli
