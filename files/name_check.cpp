#include "files/paths.h"

namespace veilmark {

namespace {

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 when it is not valid UTF-8
// (stray or missing continuation bytes, overlong forms, surrogates, beyond U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

}  // namespace

// A name that is not valid UTF-8 counts as invalid: the window shows and stores names as
// Unicode text, so such a name could not find its way back to the file.
bool HasInvalidChars(std::string_view utf8Name) {
    std::size_t pos = 0;
    while (pos < utf8Name.size()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(utf8Name, pos, codePoint);
        if (length == 0) {
            return true;
        }
        if (codePoint < 32 || (codePoint >= 127 && codePoint <= 159) || codePoint == U'?') {
            return true;
        }
        pos += length;
    }
    return false;
}

}  // namespace veilmark
