/*
 * Checks format detection from the leading mark bytes, the mark bytes and unit width of each
 * format, the errors DetectEncoding reports, and the single-byte Windows-1252 mapping. One table
 * of byte strings drives both FormatFromLeadingBytes on memory and DetectEncoding on a file
 * holding the same bytes, so the two must agree. Bytes without a complete mark at offset zero are
 * expected to be Ansi.
 */
#include "files/text_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <system_error>

#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using namespace std::string_literals;
using test::TempFolder;
using test::ThrownSystemError;

// bytes is a std::string built with the s literal, so embedded zero bytes are counted in its
// length.
struct MarkCase {
    const char* name;
    std::string bytes;
    TextFormat format;
};

// The rows of the mark table in their order, the lengths each needs, and near misses.
const MarkCase kMarkCases[] = {
    {"empty", ""s, TextFormat::Ansi},
    {"plain text", "abc"s, TextFormat::Ansi},
    {"utf32 le mark", "\xFF\xFE\0\0"s, TextFormat::Utf32Le},
    {"utf32 le text", "\xFF\xFE\0\0a\0\0\0"s, TextFormat::Utf32Le},
    {"utf32 be mark", "\0\0\xFE\xFF"s, TextFormat::Utf32Be},
    {"utf32 be cut short", "\0\0\xFE"s, TextFormat::Ansi},
    {"utf8 mark", "\xEF\xBB\xBF"s, TextFormat::Utf8},
    {"utf8 text", "\xEF\xBB\xBFhi"s, TextFormat::Utf8},
    {"utf8 cut short", "\xEF\xBB"s, TextFormat::Ansi},
    {"utf16 le mark", "\xFF\xFE"s, TextFormat::Utf16Le},
    {"utf16 le mark, one zero", "\xFF\xFE\0"s, TextFormat::Utf16Le},
    {"utf16 le text",
     "\xFF\xFE"
     "a\0"s,
     TextFormat::Utf16Le},
    {"utf16 be mark", "\xFE\xFF"s, TextFormat::Utf16Be},
    {"utf16 be text", "\xFE\xFF\0a"s, TextFormat::Utf16Be},
    {"lone FF", "\xFF"s, TextFormat::Ansi},
    {"marks reversed", "\xBF\xBB\xEF"s, TextFormat::Ansi},
    {"mark later in file", "a\xFF\xFE"s, TextFormat::Ansi},
};

TEST(TextFormat, LeadingBytesFollowTheMarkTable) {
    for (const MarkCase& c : kMarkCases) {
        EXPECT_EQ(FormatFromLeadingBytes(c.bytes), c.format) << c.name;
    }
}

TEST(TextFormat, DetectEncodingReadsTheFilesMark) {
    TempFolder temp;
    for (const MarkCase& c : kMarkCases) {
        // Each row is written to its own file named after the row.
        const std::string path = temp.WriteFile(std::string(c.name) + ".txt", c.bytes);
        EXPECT_EQ(DetectEncoding(path), c.format) << c.name;
    }
}

TEST(TextFormat, MarkBytesBeginFilesOfTheirOwnFormat) {
    for (TextFormat format : {TextFormat::Utf8, TextFormat::Utf16Le, TextFormat::Utf16Be,
                              TextFormat::Utf32Le, TextFormat::Utf32Be}) {
        // Every mark is detected as its own format, and its length is a whole number of that
        // format's units.
        EXPECT_EQ(FormatFromLeadingBytes(MarkBytes(format)), format);
        EXPECT_EQ(MarkBytes(format).size() % UnitWidth(format), 0u);
    }
    // Ansi writes no mark.
    EXPECT_EQ(MarkBytes(TextFormat::Ansi), "");
    EXPECT_EQ(UnitWidth(TextFormat::Ansi), 1u);
    EXPECT_EQ(UnitWidth(TextFormat::Utf8), 1u);
    EXPECT_EQ(UnitWidth(TextFormat::Utf16Be), 2u);
    EXPECT_EQ(UnitWidth(TextFormat::Utf32Be), 4u);
}

void ExpectSystemError(const std::string& path, std::errc expected, const std::string& words) {
    // Checks both the error code and that the message holds the system's own words.
    const std::system_error e = ThrownSystemError([&] { DetectEncoding(path); });
    EXPECT_EQ(e.code(), expected) << e.what();
    EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
}

TEST(TextFormat, DetectEncodingFailsWithTheSystemsWords) {
    TempFolder temp;
    ExpectSystemError(temp / "missing.txt", std::errc::no_such_file_or_directory,
                      "No such file or directory");
    ExpectSystemError(temp.Path(), std::errc::is_a_directory, "Is a directory");
    const std::string fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A fifo is refused as "not a regular file" with invalid_argument, while a directory gets
    // is_a_directory.
    ExpectSystemError(fifo, std::errc::invalid_argument, "not a regular file");
}

TEST(Windows1252, EveryByteRoundTrips) {
    // Every byte decodes and then encodes back to itself, so no two bytes share a code point.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t decoded = DecodeWindows1252(static_cast<unsigned char>(byte));
        EXPECT_EQ(EncodeWindows1252(decoded), byte) << byte;
    }
}

TEST(Windows1252, KnownCodePoints) {
    const struct {
        unsigned char byte;
        char32_t codePoint;
    } cases[] = {
        {0x41, U'A'},      {0x80, U'\u20AC'}, {0x81, U'\u0081'}, {0x8D, U'\u008D'},
        {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x9D, U'\u009D'}, {0x9F, U'\u0178'},
        {0xA0, U'\u00A0'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeWindows1252(c.byte), c.codePoint) << int(c.byte);
    }
}

TEST(Windows1252, CodePointsWithoutAByte) {
    // U+0080 and U+009F get -1 because bytes 0x80 and 0x9F decode to other code points (see the
    // table above). The others lie outside the table altogether.
    for (char32_t codePoint : {U'\u0080', U'\u0100', U'\u0430', U'\U0001F600', U'\u009F'}) {
        EXPECT_EQ(EncodeWindows1252(codePoint), -1) << static_cast<unsigned>(codePoint);
    }
}

}  // namespace
}  // namespace veilmark
