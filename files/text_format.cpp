#include "files/text_format.h"

#include <array>

#include "files/file_descriptor.h"

namespace veilmark {

namespace {

using namespace std::string_view_literals;

struct MarkRow {
    std::string_view mark;
    TextFormat format;
};

// Tried in this order; the first row whose mark the file begins with decides. The 32-bit marks
// come first because FF FE 00 00 also begins with the 16-bit mark FF FE.
constexpr std::array kMarkRows{
    MarkRow{"\xFF\xFE\x00\x00"sv, TextFormat::Utf32Le},
    MarkRow{"\x00\x00\xFE\xFF"sv, TextFormat::Utf32Be},
    MarkRow{"\xEF\xBB\xBF"sv, TextFormat::Utf8},
    MarkRow{"\xFF\xFE"sv, TextFormat::Utf16Le},
    MarkRow{"\xFE\xFF"sv, TextFormat::Utf16Be},
};

}  // namespace

std::size_t UnitWidth(TextFormat format) {
    switch (format) {
        case TextFormat::Ansi:
        case TextFormat::Utf8:
            return 1;
        case TextFormat::Utf16Le:
        case TextFormat::Utf16Be:
            return 2;
        case TextFormat::Utf32Le:
        case TextFormat::Utf32Be:
            return 4;
    }
    return 1;
}

std::string_view MarkBytes(TextFormat format) {
    for (const MarkRow& row : kMarkRows) {
        if (row.format == format) {
            return row.mark;
        }
    }
    return {};
}

TextFormat FormatFromLeadingBytes(std::string_view firstBytes) {
    const std::string_view head = firstBytes.substr(0, 4);
    for (const MarkRow& row : kMarkRows) {
        if (head.starts_with(row.mark)) {
            return row.format;
        }
    }
    return TextFormat::Ansi;
}

TextFormat DetectEncoding(const std::string& path) {
    const FileDescriptor fd = OpenRegularFileForReading(path);
    std::array<char, 4> head{};
    const std::size_t got = ReadFullyAt(fd.Get(), head.data(), head.size(), 0, path);
    return FormatFromLeadingBytes(std::string_view(head.data(), got));
}

}  // namespace veilmark
