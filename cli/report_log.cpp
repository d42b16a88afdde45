/*
 * Turns a ReportRecord into one line of JSON and appends it to the --report file. JsonString
 * escapes text for a JSON string literal: well-formed multi-byte UTF-8 passes through unchanged,
 * and bytes that start no sequence become lone surrogate escapes. JsonLine writes the fields in a
 * fixed order through AppendField. ReportLog::Add writes each line with its line feed to the
 * WholeFileWriter, which Commit completes.
 */
#include "cli/report_log.h"

#include <cstdio>

#include "cli/utf8_sequence.h"

namespace veilmark::cli {
namespace {

void AppendEscape(std::string& out, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", value);
    out += escape;
}

void AppendField(std::string& out, std::string_view name, const std::string& value) {
    // The line starts as "{" (size 1), so only the first field goes without a leading comma; value
    // is already JSON text.
    out += out.size() > 1 ? ",\"" : "\"";
    out += name;
    out += "\":";
    out += value;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendEscape(out, 0xDC00u + byte);
            ++i;
            continue;
        }
        if (length > 1) {
            // A well-formed multi-byte sequence needs no escape in JSON and is copied whole.
            out.append(text.substr(i, length));
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(out, byte);
        } else {
            out += static_cast<char>(byte);
        }
        i += length;
    }
    out += '"';
    return out;
}

std::string_view FormatName(TextFormat format) {
    switch (format) {
        case TextFormat::Ansi:
            return "ansi";
        case TextFormat::Utf8:
            return "utf-8";
        case TextFormat::Utf16Le:
            return "utf-16le";
        case TextFormat::Utf16Be:
            return "utf-16be";
        case TextFormat::Utf32Le:
            return "utf-32le";
        case TextFormat::Utf32Be:
            return "utf-32be";
    }
    // Reached only when format holds a value outside the named cases.
    return "ansi";
}

std::string JsonLine(const ReportRecord& record) {
    std::string line = "{";
    AppendField(line, "input", JsonString(record.input));
    if (record.output) {
        AppendField(line, "output", JsonString(*record.output));
    }
    AppendField(line, "format",
                record.format ? JsonString(FormatName(*record.format)) : std::string("null"));
    AppendField(line, "bytes", record.bytes ? std::to_string(*record.bytes) : "null");
    AppendField(line, "occurrences", std::to_string(record.occurrences));
    AppendField(line, "addresses", std::to_string(record.addresses));
    AppendField(line, "result", JsonString(record.result));
    // Only failed records carry description and step.
    if (record.result == "failed") {
        AppendField(line, "description", JsonString(record.description));
        AppendField(line, "step", std::to_string(record.step));
    }
    line += '}';
    return line;
}

void ReportLog::Add(const ReportRecord& record) {
    // One Write per record, so each record lands as one whole line, in the order Add is called.
    file_.Write(JsonLine(record) + "\n");
}

}  // namespace veilmark::cli
