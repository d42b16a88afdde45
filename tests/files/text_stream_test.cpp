/*
 * Tests TextReader and TextWriter. The reader detects a file's format from its mark and hands out
 * chunks of code units in native order. Bytes that do not fill a last whole unit come back
 * separately as trailing bytes. The writer writes the mark, then units in the format's byte order,
 * then the trailing bytes. Most tests copy each fixture through a reader and a writer: in
 * sequential chunks of several sizes, at explicit positions, or through system calls that move one
 * byte at a time and are interrupted every other call. Each copy must match byte for byte. Other
 * tests cover rewinding, files larger than fstat first reported, refused paths, and write or close
 * failures that must keep being reported.
 */
#include "files/text_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/system_call_faults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using namespace std::string_literals;
using test::DeniedPaths;
using test::ReadBytes;
using test::ReplacedSystemCalls;
using test::TempFolder;
using test::ThrownSystemError;

struct Fixture {
    const char* name;
    std::string bytes;
    TextFormat format;
};

std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

// The fixtures include invalid sequences after a mark, odd trailing bytes and partial units. All
// of them must pass through unchanged.
std::vector<Fixture> Fixtures() {
    return {
        {"empty", ""s, TextFormat::Ansi},
        {"ansi", "mail a.b@c.de\r\nnext\n"s, TextFormat::Ansi},
        {"crlf and lone cr", "one\r\ntwo\rthree\n\r\n"s, TextFormat::Ansi},
        {"every byte", EveryByte(), TextFormat::Ansi},
        {"utf8 without mark", "\xD0\x90 x@y.com \xF0\x9F\x98\x80"s, TextFormat::Ansi},
        {"utf8 mark only", "\xEF\xBB\xBF"s, TextFormat::Utf8},
        {"utf8", "\xEF\xBB\xBF\xD0\x90\xD0\xB1 x@y.com\r\n"s, TextFormat::Utf8},
        {"utf8 invalid after mark", "\xEF\xBB\xBF\xC3\x28\xFF\xFE\xED\xA0\x80 a@b.c \x80"s,
         TextFormat::Utf8},
        {"utf16 le mark only", "\xFF\xFE"s, TextFormat::Utf16Le},
        {"utf16 le",
         "\xFF\xFE"
         "a\0@\0b\0\r\0\n\0\x3D\xD8\x00\xDE"s,
         TextFormat::Utf16Le},
        {"utf16 le odd trailing byte",
         "\xFF\xFE"
         "a\0b\0c"s,
         TextFormat::Utf16Le},
        {"utf16 le lone surrogate",
         "\xFF\xFE\x00\xD8"
         "a\0"s,
         TextFormat::Utf16Le},
        {"utf16 be mark only", "\xFE\xFF"s, TextFormat::Utf16Be},
        {"utf16 be", "\xFE\xFF\0a\0@\0b\x04\x10"s, TextFormat::Utf16Be},
        {"utf16 be odd trailing byte", "\xFE\xFF\0a\0"s, TextFormat::Utf16Be},
        {"utf32 le mark only", "\xFF\xFE\0\0"s, TextFormat::Utf32Le},
        {"utf32 le",
         "\xFF\xFE\0\0"
         "a\0\0\0\x00\xF6\x01\x00"s,
         TextFormat::Utf32Le},
        {"utf32 le partial unit",
         "\xFF\xFE\0\0"
         "a\0\0\0b\0\0"s,
         TextFormat::Utf32Le},
        {"utf32 be mark only", "\0\0\xFE\xFF"s, TextFormat::Utf32Be},
        {"utf32 be", "\0\0\xFE\xFF\0\0\0a\0\x01\xF6\x00"s, TextFormat::Utf32Be},
        {"utf32 be partial unit", "\0\0\xFE\xFF\0\0\0a\0"s, TextFormat::Utf32Be},
    };
}

// Sizes of 1 unit, an odd 7, 64 and the default, so chunk boundaries fall in every kind of place.
const std::size_t kChunkSizes[] = {1, 7, 64, kDefaultChunkUnits};

// Reads the whole file as chunks of its units and writes every chunk back to target.
template <CodeUnit Unit>
std::basic_string<Unit> CopyThrough(TextReader& reader, const std::string& target,
                                    std::size_t chunkUnits) {
    // The writer takes the reader's format, so the copy starts with the same mark.
    TextWriter writer(target, reader.Format());
    std::basic_string<Unit> all;
    std::basic_string<Unit> chunk;
    while (reader.Next(chunk)) {
        // Next never hands out an empty chunk, nor one longer than the chunk size it was given.
        EXPECT_FALSE(chunk.empty());
        EXPECT_LE(chunk.size(), chunkUnits);
        all += chunk;
        writer.Write(std::basic_string_view<Unit>(chunk));
    }
    // Trailing bytes go last, after every unit, and before Close.
    writer.WriteTrailingBytes(reader.TrailingBytes());
    writer.Close();
    return all;
}

void CopyFile(const std::string& source, const std::string& target, std::size_t chunkUnits) {
    TextReader reader(source, chunkUnits);
    // Next accepts only a string of the format's unit width, so the unit type is chosen from
    // UnitWidth.
    switch (UnitWidth(reader.Format())) {
        case 1:
            CopyThrough<char>(reader, target, chunkUnits);
            break;
        case 2:
            CopyThrough<char16_t>(reader, target, chunkUnits);
            break;
        default:
            CopyThrough<char32_t>(reader, target, chunkUnits);
            break;
    }
}

// Copies the file's units in pieces of three, read and written at their places from the last
// piece to the first, then what follows them as Next and WriteTrailingBytes see it.
template <CodeUnit Unit>
void CopyAtPlaces(const std::string& source, const std::string& target) {
    TextReader reader(source, 5);
    const std::size_t mark = MarkBytes(reader.Format()).size();
    // Integer division leaves out the trailing bytes. For "utf16 le odd trailing byte", (7 - 2) /
    // 2 = 2 units.
    const std::size_t units = (ReadBytes(source).size() - mark) / sizeof(Unit);
    TextWriter writer(target, reader.Format());
    ASSERT_TRUE(writer.TakesWritesAt());
    // The writer is moved past every unit before the pieces are written from last to first. The
    // byte-for-byte check then shows that WriteAt puts each piece at its unit offset whatever the
    // order.
    writer.SkipUnits(units);
    for (std::size_t end = units; end > 0;) {
        // For 5 units the pieces are units 2 to 4, then units 0 to 1.
        const std::size_t begin = end > 3 ? end - 3 : 0;
        std::basic_string<Unit> piece(4, Unit{});
        // Four units are requested, but ReadAt must stop at the last whole unit: for 5 units
        // starting at 2 it returns 3. Only end - begin of them are written.
        ASSERT_EQ(reader.ReadAt(begin, piece.data(), 4), std::min<std::size_t>(4, units - begin));
        writer.WriteAt(begin, piece.data(), end - begin);
        end = begin;
    }
    // Once the reader is at the end, Next finds no units and TrailingBytes holds what follows the
    // last whole unit.
    reader.SkipTo(units);
    std::basic_string<Unit> rest;
    EXPECT_FALSE(reader.Next(rest));
    writer.WriteTrailingBytes(reader.TrailingBytes());
    writer.Close();
}

TEST(TextStream, EveryFixtureIsWrittenBackByteForByteAtItsPlaces) {
    TempFolder temp;
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string source = temp.WriteFile("in", fixture.bytes);
        const std::string target = temp / "out";
        switch (UnitWidth(fixture.format)) {
            case 1:
                CopyAtPlaces<char>(source, target);
                break;
            case 2:
                CopyAtPlaces<char16_t>(source, target);
                break;
            default:
                CopyAtPlaces<char32_t>(source, target);
                break;
        }
        EXPECT_EQ(ReadBytes(target), fixture.bytes);
        ::unlink(target.c_str());
    }
}

TEST(TextStream, EveryFixtureIsWrittenBackByteForByte) {
    TempFolder temp;
    for (const Fixture& fixture : Fixtures()) {
        const std::string source = temp.WriteFile(std::string(fixture.name) + ".in", fixture.bytes);
        for (std::size_t chunkUnits : kChunkSizes) {
            SCOPED_TRACE(std::string(fixture.name) + ", chunk " + std::to_string(chunkUnits));
            EXPECT_EQ(TextReader(source, chunkUnits).Format(), fixture.format);
            // Each chunk size gets its own target, since a writer never opens an existing file.
            const std::string target =
                temp / (std::string(fixture.name) + "." + std::to_string(chunkUnits) + ".out");
            CopyFile(source, target, chunkUnits);
            EXPECT_EQ(ReadBytes(target), fixture.bytes);
        }
    }
}

// A system that hands out one byte at a time and is interrupted before every other call.
bool interruptNext = false;

template <class Result>
bool Interrupted(Result& failed) {
    // The flag is flipped first, so the first call fails, the second goes through, and so on. The
    // flag is global and persists from one call to the next.
    interruptNext = !interruptNext;
    if (!interruptNext) {
        return false;
    }
    errno = EINTR;
    failed = -1;
    return true;
}

ssize_t ShortRead(int fd, void* data, std::size_t size) {
    ssize_t result = 0;
    // Passes at most one byte to the real call, and keeps a zero-size call at zero.
    return Interrupted(result) ? result : RealSystemCalls().read(fd, data, size > 0 ? 1 : 0);
}

ssize_t ShortReadAt(int fd, void* data, std::size_t size, off_t offset) {
    ssize_t result = 0;
    return Interrupted(result) ? result
                               : RealSystemCalls().pread(fd, data, size > 0 ? 1 : 0, offset);
}

ssize_t ShortWrite(int fd, const void* data, std::size_t size) {
    ssize_t result = 0;
    return Interrupted(result) ? result : RealSystemCalls().write(fd, data, size > 0 ? 1 : 0);
}

TEST(TextStream, ShortAndInterruptedCallsGiveTheSameBytes) {
    TempFolder temp;
    for (const Fixture& fixture : Fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::string source = temp.WriteFile(std::string(fixture.name) + ".in", fixture.bytes);
        const std::string target = temp / (std::string(fixture.name) + ".out");
        {
            const ReplacedSystemCalls calls;
            calls->read = &ShortRead;
            calls->pread = &ShortReadAt;
            calls->write = &ShortWrite;
            // With reads of one byte and EINTR every other call, the copy can only match if reader
            // and writer retry interrupted calls and keep going after short counts.
            CopyFile(source, target, 7);
        }
        EXPECT_EQ(ReadBytes(target), fixture.bytes);
    }
}

template <CodeUnit Unit>
std::basic_string<Unit> ReadAll(const std::string& path, std::size_t chunkUnits,
                                std::string* trailing = nullptr) {
    TextReader reader(path, chunkUnits);
    std::basic_string<Unit> all;
    std::basic_string<Unit> chunk;
    while (reader.Next(chunk)) {
        all += chunk;
    }
    if (trailing != nullptr) {
        *trailing = reader.TrailingBytes();
    }
    return all;
}

TEST(TextReader, UnitsArriveInNativeOrderWhateverTheChunkSize) {
    TempFolder temp;
    const std::string le16 = temp.WriteFile("le16",
                                            "\xFF\xFE"
                                            "a\0\x10\x04@\0z"s);
    const std::string be16 = temp.WriteFile("be16", "\xFE\xFF\0a\x04\x10\0@z"s);
    const std::string le32 = temp.WriteFile("le32", "\xFF\xFE\0\0\x00\xF6\x01\x00@\0\0\0"s);
    const std::string be32 = temp.WriteFile("be32", "\0\0\xFE\xFF\x00\x01\xF6\x00\0\0\0@xy"s);
    for (std::size_t chunkUnits : kChunkSizes) {
        std::string trailing;
        // The lone byte "z" after the last whole utf16 unit is returned as trailing bytes in both
        // byte orders. The be32 file has two such bytes, and le32 none.
        EXPECT_EQ(ReadAll<char16_t>(le16, chunkUnits, &trailing), u"a\u0410@");
        EXPECT_EQ(trailing, "z");
        EXPECT_EQ(ReadAll<char16_t>(be16, chunkUnits, &trailing), u"a\u0410@");
        EXPECT_EQ(trailing, "z");
        EXPECT_EQ(ReadAll<char32_t>(le32, chunkUnits, &trailing), U"\U0001F600@");
        EXPECT_EQ(trailing, "");
        EXPECT_EQ(ReadAll<char32_t>(be32, chunkUnits, &trailing), U"\U0001F600@");
        EXPECT_EQ(trailing, "xy");
    }
}

TEST(TextReader, ChunksAreFullUntilTheLast) {
    TempFolder temp;
    const std::string path = temp.WriteFile("ten", "0123456789");
    TextReader reader(path, 4);
    std::string chunk;
    std::vector<std::string> chunks;
    while (reader.Next(chunk)) {
        chunks.push_back(chunk);
    }
    // Ten bytes in chunks of 4 give 4, 4 and 2.
    EXPECT_EQ(chunks, (std::vector<std::string>{"0123", "4567", "89"}));
    EXPECT_FALSE(reader.Next(chunk));
    // A Next at the end returns false and also empties the chunk.
    EXPECT_TRUE(chunk.empty());
}

TEST(TextReader, RewindStartsAgainAfterTheMark) {
    TempFolder temp;
    const std::string path = temp.WriteFile("be", "\xFE\xFF\0a\0b\0c\0d\0e!"s);
    TextReader reader(path, 3);
    std::u16string first;
    std::u16string chunk;
    while (reader.Next(chunk)) {
        first += chunk;
    }
    ASSERT_EQ(reader.TrailingBytes(), "!");
    // Rewind starts again after the mark, so the mark is never handed out as text. It also clears
    // the trailing bytes until the end is reached again.
    reader.Rewind();
    EXPECT_EQ(reader.TrailingBytes(), "");
    std::u16string second;
    while (reader.Next(chunk)) {
        second += chunk;
    }
    EXPECT_EQ(first, u"abcde");
    EXPECT_EQ(second, first);
    EXPECT_EQ(reader.TrailingBytes(), "!");
}

// How many bytes the fake fstat hides at the end of a regular file.
off_t hiddenBytes = 0;

int StatHidingBytes(int fd, struct stat* info) {
    const int result = RealSystemCalls().fstat(fd, info);
    if (result == 0 && S_ISREG(info->st_mode)) {
        // Shrinks the size reported for regular files by hiddenBytes, but not below zero.
        info->st_size = std::max<off_t>(0, info->st_size - hiddenBytes);
    }
    return result;
}

// A file that fits in one chunk is read whole as it is opened, and every pass gives its bytes
// from memory; one that holds more than its opening saw is read by chunks from its start, so
// that not a byte is lost.
TEST(TextReader, AFileGrownSinceItsOpeningIsReadToItsEnd) {
    TempFolder temp;
    const std::string path = temp.WriteFile("grown",
                                            "\xEF\xBB\xBF"
                                            "grown to the end"s);
    for (const off_t hidden : {0, 1, 5, 19}) {
        SCOPED_TRACE(hidden);
        // The file is 19 bytes (a 3-byte mark and 16 characters), so hiding 19 makes fstat report
        // an empty file.
        hiddenBytes = hidden;
        std::string first;
        std::string second;
        bool held = false;
        {
            const ReplacedSystemCalls calls;
            calls->fstat = &StatHidingBytes;
            TextReader reader(path, 64);
            held = reader.HoldsWholeFile();
            std::string chunk;
            while (reader.Next(chunk)) {
                first += chunk;
            }
            reader.Rewind();
            while (reader.Next(chunk)) {
                second += chunk;
            }
        }
        // Only when fstat told the truth is the whole file held in memory.
        EXPECT_EQ(held, hidden == 0);
        EXPECT_EQ(first, "grown to the end");
        EXPECT_EQ(second, first);
    }
}

TEST(TextReader, RefusesAUnitOfTheWrongWidth) {
    TempFolder temp;
    const std::string path = temp.WriteFile("le",
                                            "\xFF\xFE"
                                            "a\0"s);
    TextReader reader(path, 8);
    std::string bytes;
    // A UTF-16 file refuses both byte and 32-bit strings.
    EXPECT_THROW(reader.Next(bytes), std::invalid_argument);
    std::u32string wide;
    EXPECT_THROW(reader.Next(wide), std::invalid_argument);
}

TEST(TextReader, RefusesWhatIsNotARegularFileWithoutWaiting) {
    TempFolder temp;
    const std::string fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::errc error;
    } cases[] = {
        {fifo, std::errc::invalid_argument},
        {"/dev/null", std::errc::invalid_argument},
        {temp.Path(), std::errc::is_a_directory},
        {temp / "missing", std::errc::no_such_file_or_directory},
    };
    for (const auto& c : cases) {
        // The error keeps the system's code, and its message names the refused path.
        const std::system_error e = ThrownSystemError([&] { TextReader reader(c.path); });
        EXPECT_EQ(e.code(), c.error) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
}

TEST(TextReader, AnUnreadableFileFailsWithTheSystemsWords) {
    TempFolder temp;
    const std::string path = temp.WriteFile("locked.txt", "secret");
    const DeniedPaths locked({path});
    const std::system_error e = ThrownSystemError([&] { TextReader reader(path); });
    EXPECT_EQ(e.code(), std::errc::permission_denied);
    // The message reads "cannot open file <path>:" followed by the system's words.
    EXPECT_EQ(std::string(e.what()), "cannot open file " + path + ": Permission denied");
}

// What a run does: change some units on their way through, wherever chunks end.
TEST(TextStream, ChangedUnitsLandInPlaceInEveryFormat) {
    TempFolder temp;
    const struct {
        const char* name;
        std::string input;
        // Only whole units equal to 'b' change. A 'b' byte inside a wider unit or among the
        // trailing bytes stays as it is.
        std::string expected;  // every "b" unit written as "x"
    } cases[] = {
        {"ansi", "ab@b.bb\r\n\xFF"s, "ax@x.xx\r\n\xFF"s},
        {"utf16 le",
         "\xFF\xFE"
         "a\0b\0b\x01\0"s,
         "\xFF\xFE"
         "a\0x\0b\x01\0"s},
        {"utf16 be",
         "\xFE\xFF\0b\0a\x01"
         "b"s,
         "\xFE\xFF\0x\0a\x01"
         "b"s},
        {"utf32 be",
         "\0\0\xFE\xFF\0\0\0b\0\0\x01"
         "b\0\0"s,
         "\0\0\xFE\xFF\0\0\0x\0\0\x01"
         "b\0\0"s},
    };
    for (const auto& c : cases) {
        const std::string source = temp.WriteFile(std::string(c.name) + ".in", c.input);
        for (std::size_t chunkUnits : kChunkSizes) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunkUnits));
            const std::string target =
                temp / (std::string(c.name) + std::to_string(chunkUnits) + ".out");
            TextReader reader(source, chunkUnits);
            TextWriter writer(target, reader.Format());
            // The chunk is taken by value only so that its type picks Unit. It is then reused as
            // Next's buffer.
            const auto pass = [&]<class Unit>(std::basic_string<Unit> chunk) {
                while (reader.Next(chunk)) {
                    for (Unit& unit : chunk) {
                        if (unit == Unit('b')) {
                            unit = Unit('x');
                        }
                    }
                    writer.Write(std::basic_string_view<Unit>(chunk));
                }
            };
            switch (UnitWidth(reader.Format())) {
                case 1:
                    pass(std::string());
                    break;
                case 2:
                    pass(std::u16string());
                    break;
                default:
                    pass(std::u32string());
                    break;
            }
            writer.WriteTrailingBytes(reader.TrailingBytes());
            writer.Close();
            EXPECT_EQ(ReadBytes(target), c.expected);
        }
    }
}

TEST(TextWriter, NeverOpensAnExistingFile) {
    TempFolder temp;
    const std::string path = temp.WriteFile("taken.txt", "keep me");
    const std::system_error e =
        ThrownSystemError([&] { TextWriter writer(path, TextFormat::Ansi); });
    // Creation fails with file_exists, and the existing content is not touched.
    EXPECT_EQ(e.code(), std::errc::file_exists) << e.what();
    EXPECT_EQ(ReadBytes(path), "keep me");
}

TEST(TextWriter, FailsToCreateInAMissingFolder) {
    TempFolder temp;
    const std::system_error e =
        ThrownSystemError([&] { TextWriter writer(temp / "no/such/file.txt", TextFormat::Ansi); });
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
}

// /dev/full takes nothing: every write fails as on a full disk.
TEST(TextWriter, ReportsAFullDiskAtWriteOrClose) {
    const struct {
        const char* name;
        std::size_t size;
        bool failsAtWrite;
    } cases[] = {
        {"small write, failure at close", 10, false},
        {"large write, failure at once", std::size_t{4} << 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // The descriptor is handed over together with the name used in error messages.
        TextWriter writer(AdoptedDescriptor{fd, "/dev/full"}, TextFormat::Utf8);
        const std::string text(c.size, 'a');
        const auto expectFull = [](auto&& action) {
            const std::system_error e = ThrownSystemError([&] { action(); });
            EXPECT_EQ(e.code(), std::errc::no_space_on_device);
            EXPECT_STREQ(e.what(), "cannot write file /dev/full: No space left on device");
        };
        // 10 bytes are held until Close, so only Close fails. Four mebibytes fail at Write itself.
        if (c.failsAtWrite) {
            expectFull([&] { writer.Write(std::string_view(text)); });
        } else {
            writer.Write(std::string_view(text));
        }
        expectFull([&] { writer.Close(); });
        // Once failed, always failed: a later call cannot pass for success.
        expectFull([&] { writer.Close(); });
        expectFull([&] { writer.Write(std::string_view("more")); });
    }
}

// Some file systems (NFS, a full quota) report a lost write only when the file is closed.
int CloseLosingTheWrite(int fd) {
    // Really closes the descriptor, then reports EIO as if the write had been lost.
    RealSystemCalls().close(fd);
    errno = EIO;
    return -1;
}

TEST(TextWriter, ReportsAFailingCloseInTheSystemsWords) {
    TempFolder temp;
    const std::string path = temp / "out.txt";
    TextWriter writer(path, TextFormat::Utf8);
    writer.Write(std::string_view("a@b.com"));
    const ReplacedSystemCalls calls;
    calls->close = &CloseLosingTheWrite;
    const std::system_error e = ThrownSystemError([&] { writer.Close(); });
    EXPECT_EQ(e.code(), std::errc::io_error);
    // A failing close is reported as a write failure on the path, in the system's words.
    EXPECT_EQ(std::string(e.what()), "cannot write file " + path + ": Input/output error");
}

TEST(TextWriter, RefusesUseAfterCloseAndUnitsOfTheWrongWidth) {
    TempFolder temp;
    TextWriter writer(temp / "out", TextFormat::Utf16Le);
    // A write of the wrong width is refused before anything is written, and a write after Close
    // throws logic_error. The file ends with only the mark and "ab".
    EXPECT_THROW(writer.Write(std::string_view("ab")), std::invalid_argument);
    writer.Write(std::u16string_view(u"ab"));
    writer.Close();
    EXPECT_THROW(writer.Write(std::u16string_view(u"c")), std::logic_error);
    EXPECT_EQ(ReadBytes(temp / "out"),
              "\xFF\xFE"
              "a\0b\0"s);
}

TEST(TextWriter, WritesTheMarkEvenForNoText) {
    TempFolder temp;
    for (TextFormat format : {TextFormat::Ansi, TextFormat::Utf8, TextFormat::Utf16Le,
                              TextFormat::Utf16Be, TextFormat::Utf32Le, TextFormat::Utf32Be}) {
        // Names files by the enum's numeric value so that each format gets its own path.
        const std::string path = temp / ("mark" + std::to_string(static_cast<int>(format)));
        TextWriter writer(path, format);
        writer.Close();
        // Close alone writes the mark. For Ansi the mark is empty, so that file stays empty.
        EXPECT_EQ(ReadBytes(path), MarkBytes(format));
    }
}

}  // namespace
}  // namespace veilmark
