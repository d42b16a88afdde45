#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veilmark {

// A text file's format, from its leading bytes. Each format is written back as it was read.
enum class TextFormat {
    Ansi,     // no mark: bytes, Windows-1252 where they must be decoded
    Utf8,     // EF BB BF, then bytes
    Utf16Le,  // FF FE, then 16-bit little-endian units
    Utf16Be,  // FE FF, then 16-bit big-endian units
    Utf32Le,  // FF FE 00 00, then 32-bit little-endian units
    Utf32Be,  // 00 00 FE FF, then 32-bit big-endian units
};

// Bytes per code unit: 1, 2 or 4.
std::size_t UnitWidth(TextFormat format);
// The mark that begins a file of the format; empty for Ansi.
std::string_view MarkBytes(TextFormat format);
// The format that the first bytes of a file (up to four; fewer when the file is shorter) give.
TextFormat FormatFromLeadingBytes(std::string_view firstBytes);
// The format of the file at the path. Throws std::system_error for a missing or unreadable file.
TextFormat DetectEncoding(const std::string& path);

// Windows-1252 byte to its Unicode code point; the five unassigned bytes map to U+0081,
// U+008D, U+008F, U+0090 and U+009D so that every byte round-trips.
char32_t DecodeWindows1252(unsigned char byte);
// The byte for a code point, or -1 when Windows-1252 has none.
int EncodeWindows1252(char32_t codePoint);

}  // namespace veilmark
