#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/text_format.h"
#include "run/whole_file.h"

namespace veilmark::cli {

// What the record says of one entry. Never an address: counts only.
struct ReportRecord {
    std::string input;
    std::optional<std::string> output;  // when a result was written
    std::optional<TextFormat> format;   // when the file could be read
    std::optional<std::uint64_t> bytes;
    std::uint64_t occurrences = 0;  // masked, or found unmasked by a check
    std::uint64_t addresses = 0;    // distinct
    std::string result;             // "written", "clean", "unmasked" or "failed"
    std::string description;        // for "failed"
    int step = 0;                   // for "failed": the numbered step that failed
};

// A JSON string for text taken as UTF-8. Bytes that are not UTF-8 become the lone surrogates
// U+DC80 to U+DCFF ("\udcXX" for byte XX), as Python's "surrogateescape" reads them, so that
// the name's bytes can be had back; control characters, '"' and '\' are escaped.
std::string JsonString(std::string_view text);

// The record as one line of JSON, without the line feed.
std::string JsonLine(const ReportRecord& record);

// The format's name in a record: "ansi", "utf-8", "utf-16le", "utf-16be", "utf-32le",
// "utf-32be".
std::string_view FormatName(TextFormat format);

// The --report file: one JSON line per entry, in list order, written as a result is: complete
// once Commit has run, and absent otherwise.
class ReportLog {
public:
    // Throws std::system_error when the file cannot be created.
    explicit ReportLog(const std::string& path) : file_(path) {}
    void Add(const ReportRecord& record);
    // Throws std::system_error.
    void Commit() { file_.Commit(); }

private:
    WholeFileWriter file_;
};

}  // namespace veilmark::cli
