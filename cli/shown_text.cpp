#include "cli/shown_text.h"

#include "cli/utf8_sequence.h"

namespace veilmark::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    // High nibble, then low: 0x1B gives \x1b.
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0xF];
}

void AppendControl(std::string& out, unsigned char byte) {
    switch (byte) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            AppendHexEscape(out, byte);
    }
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string out;
    // Each byte is copied or expanded, so the output is never shorter than the input.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendControl(out, byte);
            ++i;
        } else if (byte == '\\') {
            out += "\\\\";
            ++i;
        } else if (byte < 0x80) {
            out += text[i];
            ++i;
        } else if (const std::size_t length = Utf8SequenceLength(text.substr(i)); length == 0) {
            AppendHexEscape(out, byte);
            ++i;
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            // U+0080 to U+009F: terminals may take these as control characters (CSI is U+009B).
            out += "\\u00";
            out += kHexDigits[static_cast<unsigned char>(text[i + 1]) >> 4];
            out += kHexDigits[static_cast<unsigned char>(text[i + 1]) & 0xF];
            i += 2;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace veilmark::cli
