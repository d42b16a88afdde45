#pragma once

#include <string>
#include <string_view>

#include "files/text_format.h"
#include "tests/support/encoded_text.h"

namespace veilmark::test {

// Every format a text file may have, for tests that go through them all.
inline constexpr TextFormat kAllFormats[] = {TextFormat::Ansi,    TextFormat::Utf8,
                                             TextFormat::Utf16Le, TextFormat::Utf16Be,
                                             TextFormat::Utf32Le, TextFormat::Utf32Be};

// Whether the units of a format of more than one byte are stored most significant byte first.
inline bool IsBigEndian(TextFormat format) {
    return UnitWidth(format) > 1 && MarkBytes(format).front() != '\xFF';
}

// The bytes of a file of the format holding the text: its mark, then the text in the format's
// units (UTF-8 bytes for both 8-bit formats).
inline std::string EncodeFile(TextFormat format, std::u32string_view text) {
    std::string bytes(MarkBytes(format));
    const auto putUnits = [&](const auto& units) {
        const std::size_t width = UnitWidth(format);
        for (const auto unit : units) {
            for (std::size_t i = 0; i < width; ++i) {
                const std::size_t shift = 8 * (IsBigEndian(format) ? width - 1 - i : i);
                bytes += static_cast<char>((static_cast<char32_t>(unit) >> shift) & 0xFF);
            }
        }
    };
    switch (UnitWidth(format)) {
        case 1:
            bytes += Encode<char>(text);
            break;
        case 2:
            putUnits(Encode<char16_t>(text));
            break;
        default:
            putUnits(Encode<char32_t>(text));
            break;
    }
    return bytes;
}

// A short name of the format for test names: "Ansi", "Utf8", "Utf16LE" and so on.
inline std::string FormatName(TextFormat format) {
    const std::size_t width = UnitWidth(format);
    if (width == 1) {
        return MarkBytes(format).empty() ? "Ansi" : "Utf8";
    }
    return "Utf" + std::to_string(8 * width) + (IsBigEndian(format) ? "BE" : "LE");
}

}  // namespace veilmark::test
