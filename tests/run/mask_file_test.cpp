/*
 * End-to-end tests of MaskFile and FileMasking on real files in a temporary folder. They cover
 * addresses across chunk edges in every format, repeats far apart, very long tokens, exact bytes
 * of odd inputs, and cleanup after failures. They also cover result permissions, stop requests,
 * progress shares, and input changes between or during the two passes. Several tests swap the
 * result writer through SetResultWriterOpener to inject a full disk, a refused folder, a pipe
 * reader that edits the input, or a folder snapshot, and the WriterSeam fixture resets it. Globals
 * hand state to these plain-function openers.
 */
#include "run/mask_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/engine_origins.h"
#include "run/file_masking.h"
#include "tests/run/failing_allocation.h"
#include "tests/support/encoded_file.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::EncodeFile;
using test::FormatName;
using test::kAllFormats;
using test::ReadBytes;
using test::TempFolder;
using test::ThrownSystemError;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Lines whose addresses land on every offset of small chunks: each line starts one unit later
// than a multiple of 13, and the padding holds non-ASCII letters (two-unit ones in UTF-16).
std::u32string Document(std::u32string_view line) {
    // Builds seven copies of the line, for pads 0, 13, …, 78. The pad % 5 values are 0, 3, 1, 4,
    // 2, 0, 3, giving that many ü letters before the emoji and the space. Each copy therefore
    // starts at a different unit offset.
    std::u32string text;
    for (int pad = 0; pad < 80; pad += 13) {
        text.append(static_cast<std::size_t>(pad % 5), U'\u00FC');
        text += U"\U0001F600 ";
        text += line;
    }
    return text;
}

constexpr std::u32string_view kLine =
    U"From: John.Doe@mails.com <ann@example.org>; cc john.doe@MAILS.com.\r\n";
// In full mask the local part and the first domain label become x's, while the last label stays.
constexpr std::u32string_view kFullLine =
    U"From: xxxxxxxx@xxxxx.com <xxx@xxxxxxx.org>; cc xxxxxxxx@xxxxx.com.\r\n";
// Both spellings of John.Doe show J followed by dots, so the short mask follows the first spelling
// seen. The domain stays readable.
constexpr std::u32string_view kShortLine =
    U"From: J.......@mails.com <a..@example.org>; cc J.......@mails.com.\r\n";

class ChunkEdgeTest
    : public ::testing::TestWithParam<std::tuple<TextFormat, std::size_t, MaskMode>> {};

TEST_P(ChunkEdgeTest, AddressesAcrossChunkEdgesAreMaskedInTheInputsFormat) {
    const auto [format, chunk, mode] = GetParam();
    TempFolder folder;
    const std::string input = folder / "in.txt";
    const std::string output = folder / "in_Anonymized.txt";
    const std::u32string text = Document(kLine);
    WriteBytes(input, EncodeFile(format, text));

    // A chunk of 1 makes every address span many chunks, while kDefaultChunkUnits likely holds the
    // whole file in one.
    const FileCounts counts = MaskFile(input, output, mode, nullptr, chunk);

    const std::u32string expected = Document(mode == MaskMode::FullMask ? kFullLine : kShortLine);
    EXPECT_EQ(ReadBytes(output), EncodeFile(format, expected));
    // The input must come through byte for byte unchanged.
    EXPECT_EQ(ReadBytes(input), EncodeFile(format, text));
    EXPECT_EQ(counts.addresses, 2u);
    // Three occurrences in each of the seven copies that Document builds.
    EXPECT_EQ(counts.occurrences, 3u * 7u);
    // The listing shows that no temporary file is left next to the result.
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "in_Anonymized.txt"));
}

// Covers kAllFormats × four chunk sizes × two modes. Each row is named from its format name, then
// _Chunk and the size, then _Full or _Short.
INSTANTIATE_TEST_SUITE_P(FormatsAndChunks, ChunkEdgeTest,
                         ::testing::Combine(::testing::ValuesIn(kAllFormats),
                                            ::testing::Values(std::size_t{1}, std::size_t{7},
                                                              std::size_t{64}, kDefaultChunkUnits),
                                            ::testing::Values(MaskMode::FullMask,
                                                              MaskMode::ShortMask)),
                         [](const auto& row) {
                             return std::string(FormatName(std::get<0>(row.param))) + "_Chunk" +
                                    std::to_string(std::get<1>(row.param)) +
                                    (std::get<2>(row.param) == MaskMode::FullMask ? "_Full"
                                                                                  : "_Short");
                         });

class FarApartTest : public ::testing::TestWithParam<std::tuple<TextFormat, std::size_t>> {};

// An address listed early in a file is masked again where it recurs far later, past any piece
// or chunk the file is read in.
TEST_P(FarApartTest, AnAddressRepeatedFarLaterIsMaskedInBothPlaces) {
    const auto [format, chunk] = GetParam();
    TempFolder folder;
    const std::string input = folder / "log.txt";
    const std::string output = folder / "log_Anonymized.txt";
    std::u32string filler;
    // About 100000 units of filler, far past the 4096 and 49152 unit chunks, sit between the two
    // spellings.
    while (filler.size() < 100000) {
        filler += U"lorem ipsum dolor sit amet\r\n";
    }
    WriteBytes(input, EncodeFile(format,
                                 U"alice@corp.example.com " + filler + U"Alice@Corp.example.com."));

    const FileCounts counts = MaskFile(input, output, MaskMode::FullMask, nullptr, chunk);

    // The later spelling is masked exactly like the first: alice becomes xxxxx and corp becomes
    // xxxx, while example.com stays.
    EXPECT_EQ(ReadBytes(output),
              EncodeFile(format, U"xxxxx@xxxx.example.com " + filler + U"xxxxx@xxxx.example.com."));
    // The two spellings differ only in case and count as one address.
    EXPECT_EQ(counts.addresses, 1u);
    EXPECT_EQ(counts.occurrences, 2u);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndChunks, FarApartTest,
                         ::testing::Combine(::testing::Values(TextFormat::Ansi,
                                                              TextFormat::Utf16Le),
                                            ::testing::Values(std::size_t{4096}, std::size_t{49152},
                                                              kDefaultChunkUnits)),
                         [](const auto& row) {
                             return std::string(FormatName(std::get<0>(row.param))) + "_Chunk" +
                                    std::to_string(std::get<1>(row.param));
                         });

class LongTokenTest : public ::testing::TestWithParam<TextFormat> {};

// Tokens longer than the listing pass carries across chunks: a run of letters that never becomes
// an address, and an address whose local part alone is that long, which is read again.
TEST_P(LongTokenTest, AnAddressLongerThanWhatIsCarriedIsMasked) {
    const TextFormat format = GetParam();
    TempFolder folder;
    const std::string input = folder / "long.txt";
    const std::string output = folder / "long_Anonymized.txt";
    // (3 << 20) / 2 = 1,572,864 units, so in UTF-16 the run alone is 3 MiB of bytes, far beyond
    // the 65536-unit chunk.
    const std::u32string letters((std::size_t{3} << 20) / 2, U'q');
    const std::u32string local((std::size_t{3} << 20) / 2, U'k');
    WriteBytes(input, EncodeFile(format, U"a@b.cd " + letters + U" " + local + U"@Example.com. " +
                                             local + U"@example.COM"));

    const FileCounts counts =
        MaskFile(input, output, MaskMode::FullMask, nullptr, std::size_t{1} << 16);

    const std::u32string masked(local.size(), U'x');
    EXPECT_EQ(ReadBytes(output),
              EncodeFile(format, U"x@x.cd " + letters + U" " + masked + U"@xxxxxxx.com. " + masked +
                                     U"@xxxxxxx.com"));
    EXPECT_EQ(counts.addresses, 2u);
    EXPECT_EQ(counts.occurrences, 3u);
}

INSTANTIATE_TEST_SUITE_P(Formats, LongTokenTest,
                         ::testing::Values(TextFormat::Ansi, TextFormat::Utf16Be),
                         [](const auto& row) { return std::string(FormatName(row.param)); });

// name labels the case in test names and output; input holds the file's bytes and expected the
// exact bytes the copy must have.
struct BytesCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.name;
}

class ExactBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ExactBytesTest, CopyDiffersOnlyInsideAddresses) {
    const BytesCase& c = GetParam();
    TempFolder folder;
    WriteBytes(folder / "in", c.input);
    // Each chunk size writes to its own output file, so a failure names the chunk that produced
    // it.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, kDefaultChunkUnits}) {
        const std::string output = folder / ("out" + std::to_string(chunk));
        MaskFile(folder / "in", output, MaskMode::FullMask, nullptr, chunk);
        EXPECT_EQ(ReadBytes(output), c.expected) << "chunk " << chunk;
    }
}

// Values above 127 wrap through the char cast, so byte values can be written as plain ints.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) {
        bytes += static_cast<char>(v);
    }
    return bytes;
}

// These cases cover an empty file, a file holding only a mark, and text without addresses, which
// must be copied unchanged. A trailing byte that doesn't complete a UTF-16 or UTF-32 unit must be
// kept. Bytes that aren't valid UTF-8 must pass through while the address beside them is masked.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ExactBytesTest,
    ::testing::Values(
        BytesCase{"Empty", "", ""}, BytesCase{"Utf8MarkOnly", "\xEF\xBB\xBF", "\xEF\xBB\xBF"},
        BytesCase{"Utf16MarkOnly", "\xFF\xFE", "\xFF\xFE"},
        BytesCase{"NoAddress", "plain text\r\nno address\xE9\x81",
                  "plain text\r\nno address\xE9\x81"},
        BytesCase{"Utf16OddTrailingByte",
                  Bytes({0xFF, 0xFE, 'a', 0, '@', 0, 'b', 0, '.', 0, 'c', 0, 'o', 0, 0x41}),
                  Bytes({0xFF, 0xFE, 'x', 0, '@', 0, 'x', 0, '.', 0, 'c', 0, 'o', 0, 0x41})},
        BytesCase{"Utf32PartialUnit",
                  Bytes({0xFF, 0xFE, 0, 0, 'a', 0,   0, 0, '@', 0,   0, 0, 'b', 0,    0,
                         0,    '.',  0, 0, 0,   'c', 0, 0, 0,   'o', 0, 0, 0,   0x41, 0x42}),
                  Bytes({0xFF, 0xFE, 0, 0, 'x', 0,   0, 0, '@', 0,   0, 0, 'x', 0,    0,
                         0,    '.',  0, 0, 0,   'c', 0, 0, 0,   'o', 0, 0, 0,   0x41, 0x42})},
        BytesCase{"InvalidUtf8AfterMark", "\xEF\xBB\xBF\xC3(a@b.co \xFF",
                  "\xEF\xBB\xBF\xC3(x@x.co \xFF"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MaskFileTest, ReplacesAnOldOutput) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    WriteBytes(folder / "out.txt", "an older and much longer result");
    MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::ShortMask);
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "b..@mails.com");
}

TEST(MaskFileTest, OutputHasTheUsualPermissionsOfANewFile) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    // umask is set to 022 and restored right after the call, so the expected 0644 doesn't depend
    // on the runner's umask.
    const mode_t mask = ::umask(022);
    MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// Each failure leaves no output and no temporary file, and never touches the input.
TEST(MaskFileTest, MissingInputFails) {
    TempFolder folder;
    EXPECT_THROW(MaskFile(folder / "missing.txt", folder / "out.txt", MaskMode::FullMask),
                 std::system_error);
    // Not even a temporary file is created.
    EXPECT_TRUE(folder.Names().empty());
}

TEST(MaskFileTest, FolderAsInputFails) {
    TempFolder folder;
    ::mkdir((folder / "dir.txt").c_str(), 0755);
    EXPECT_THROW(MaskFile(folder / "dir.txt", folder / "out.txt", MaskMode::FullMask),
                 std::system_error);
    EXPECT_THAT(folder.Names(), ElementsAre("dir.txt"));
}

TEST(MaskFileTest, MissingOutputFolderFailsNamingTheOutput) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    const std::system_error e = ThrownSystemError(
        [&] { MaskFile(folder / "in.txt", folder / "gone/out.txt", MaskMode::FullMask); });
    // The error carries ENOENT and names the output path the user gave, never a .tmp name.
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    EXPECT_THAT(e.what(), HasSubstr(folder / "gone/out.txt"));
    EXPECT_THAT(e.what(), ::testing::Not(HasSubstr(".tmp")));
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
}

TEST(MaskFileTest, OutputThatIsAFolderFailsAndLeavesNoTemporaryFile) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    ::mkdir((folder / "out.txt").c_str(), 0755);
    EXPECT_THROW(MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask),
                 std::system_error);
    // The existing folder out.txt stays, and nothing else appears.
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "out.txt"));
}

class SameFileTest : public ::testing::TestWithParam<const char*> {};

// Each way names the input through a different path. MaskFile must see that the paths are the same
// file and throw before writing, leaving its content intact.
TEST_P(SameFileTest, OutputNamingTheInputFailsAndKeepsTheInput) {
    TempFolder folder;
    const std::string input = folder / "in.txt";
    WriteBytes(input, "bob@mails.com");
    const std::string how = GetParam();
    std::string output = input;
    if (how == "hard link") {
        output = folder / "hard.txt";
        ASSERT_EQ(::link(input.c_str(), output.c_str()), 0);
    } else if (how == "symbolic link") {
        output = folder / "soft.txt";
        ASSERT_EQ(::symlink(input.c_str(), output.c_str()), 0);
    } else if (how == "dotted path") {
        output = folder.Path() + "/./in.txt";
    }
    EXPECT_THROW(MaskFile(input, output, MaskMode::FullMask), std::runtime_error);
    EXPECT_EQ(ReadBytes(input), "bob@mails.com");
    EXPECT_EQ(ReadBytes(output), "bob@mails.com");
    // A hard or symbolic link adds a second folder entry; the same path and the dotted path don't.
    EXPECT_EQ(folder.Names().size(), how == "same path" || how == "dotted path" ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Ways, SameFileTest,
                         ::testing::Values("same path", "dotted path", "hard link",
                                           "symbolic link"),
                         [](const auto& row) {
                             std::string name = row.param;
                             // Spaces are removed because gtest parameter names can't hold them.
                             std::erase(name, ' ');
                             return name;
                         });

// Writes go to a full disk; the result's pending file is created as usual so that its removal
// shows.
std::unique_ptr<TextWriter> FullDiskWriter(AdoptedDescriptor pending, TextFormat format) {
    ::close(pending.fd);
    // Writes to /dev/full fail with ENOSPC. The writer keeps pending.name, so errors and cleanup
    // still refer to the result's pending file.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        throw std::system_error(errno, std::system_category(), "/dev/full");
    }
    return std::make_unique<TextWriter>(AdoptedDescriptor{full, pending.name}, format);
}

std::unique_ptr<TextWriter> UnwritableFolderWriter(AdoptedDescriptor pending, TextFormat) {
    ::close(pending.fd);
    // Simulates a refused creation with EACCES after the pending file exists, so the test can
    // check that it is removed.
    throw std::system_error(EACCES, std::system_category(), "cannot create file " + pending.name);
}

class WriterSeam : public ::testing::Test {
protected:
    // Resets the opener so later tests use the normal writer even when this one fails.
    ~WriterSeam() override { SetResultWriterOpener(nullptr); }
};

TEST_F(WriterSeam, DiskFullFailsAndRemovesTheTemporaryFile) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", std::string(1 << 20, 'a') + " bob@mails.com");
    WriteBytes(folder / "out.txt", "old result");
    SetResultWriterOpener(&FullDiskWriter);
    const std::system_error e = ThrownSystemError(
        [&] { MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask); });
    EXPECT_EQ(e.code(), std::errc::no_space_on_device);
    // The user knows the result by its name, not by that of any temporary file.
    EXPECT_THAT(e.what(), ::testing::StartsWith("cannot write file " + folder / "out.txt:"));
    // The old result stays whole: the new one never replaced it.
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "out.txt"));
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "old result");
}

TEST_F(WriterSeam, UnwritableOutputFolderFailsNamingTheOutput) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    SetResultWriterOpener(&UnwritableFolderWriter);
    const std::system_error e = ThrownSystemError(
        [&] { MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask); });
    EXPECT_EQ(e.code(), std::errc::permission_denied);
    EXPECT_THAT(e.what(), HasSubstr("out.txt"));
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
}

TEST(FileMaskingTest, StopDuringTheSecondPassRemovesTheTemporaryFile) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com and more text");
    std::atomic<bool> stop{false};
    // A chunk of 4 spreads the short file over several chunks; stop is raised only after the
    // listing pass has finished.
    FileMasking masking(folder / "in.txt", 4, &stop, DiscardReports());
    masking.ListAddresses();
    stop.store(true);
    EXPECT_THROW(masking.WriteMaskedCopy(folder / "out.txt", MaskMode::FullMask), RunStopped);
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
}

// The share done rises chunk by chunk over both passes: half at the end of the first, whole
// once the copy is in place. A UTF-16 file counts its bytes, mark included.
TEST(FileMaskingTest, TellsTheShareDoneBetweenChunks) {
    // Twenty units in chunks of 10 give two chunks per pass. In Ansi each chunk adds 10 of 40
    // bytes over both passes. In UTF-16 the file is 2 + 40 = 42 bytes, so both passes total 84,
    // and each chunk adds 20/84. The final 1.0 comes once the copy is in place.
    const struct {
        TextFormat format;
        std::size_t chunk;
        std::vector<double> shares;
    } cases[] = {
        {TextFormat::Ansi, 10, {0.25, 0.5, 0.75, 1.0, 1.0}},
        {TextFormat::Utf16Le, 10, {20.0 / 84, 40.0 / 84, 60.0 / 84, 80.0 / 84, 1.0}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "in.txt", EncodeFile(c.format, U"bob@mails.com, text."));
        FileMasking masking(folder / "in.txt", c.chunk, nullptr, DiscardReports());
        std::vector<double> shares;
        masking.SetShareListener([&](double share) { shares.push_back(share); });
        masking.ListAddresses();
        masking.WriteMaskedCopy(folder / "out.txt", MaskMode::FullMask);
        ASSERT_EQ(shares.size(), c.shares.size()) << FormatName(c.format);
        for (std::size_t i = 0; i < shares.size(); ++i) {
            EXPECT_DOUBLE_EQ(shares[i], c.shares[i]) << FormatName(c.format) << " " << i;
        }
    }
}

TEST(FileMaskingTest, StopBeforeTheFirstChunkEndsTheListing) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    // Stop is already set, so the listing throws before its first chunk and no output or temporary
    // file is made.
    std::atomic<bool> stop{true};
    EXPECT_THROW(MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask, &stop),
                 RunStopped);
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
}

// Waits until a change made now gets a later change time than the file at path has, also where
// the clock that stamps files moves only every few milliseconds.
void WaitForTheFileClock(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    for (;;) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > info.st_ctim.tv_sec ||
            (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec)) {
            return;
        }
        ::usleep(1000);
    }
}

// Overwrites bytes at offset without changing the file's size.
void WriteInPlace(const std::string& path, std::string_view bytes, off_t offset) {
    // Opened without O_TRUNC and written with pwrite at a fixed offset, so the file keeps its
    // size.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Addresses in text that the listing pass never saw would stay readable.
class ChangedInputTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ChangedInputTest, InputChangedBetweenThePassesFails) {
    TempFolder folder;
    const std::string input = folder / "in.txt";
    WriteBytes(input, "bob@mails.com wrote this");
    struct stat original {};
    ASSERT_EQ(::stat(input.c_str(), &original), 0);
    FileMasking masking(input, 8, nullptr, DiscardReports());
    masking.ListAddresses();
    // Without this wait, a change within the same clock tick could leave the change time equal and
    // go unnoticed.
    WaitForTheFileClock(input);
    const std::string change = GetParam();
    // The five cases grow the file, shrink it, rewrite it in place at the same size, rewrite it in
    // place and restore its access and modification times, and replace it with another file by
    // rename.
    if (change == "appended") {
        WriteBytes(input, "bob@mails.com wrote this, then eve@spies.org added");
    } else if (change == "shortened") {
        WriteBytes(input, "eve@spies.org");
    } else if (change == "same size") {
        WriteInPlace(input, "eve@spies.org", 0);
    } else if (change == "same size, time put back") {
        WriteInPlace(input, "eve@spies.org", 0);
        // Only the change time and the content are left to reveal this edit.
        const timespec times[2] = {original.st_atim, original.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, input.c_str(), times, 0), 0);
    } else if (change == "renamed over") {
        WriteBytes(folder / "other.txt", "eve@spies.org wrote this");
        ASSERT_EQ(::rename((folder / "other.txt").c_str(), input.c_str()), 0);
    }
    EXPECT_THROW(masking.WriteMaskedCopy(folder / "out.txt", MaskMode::FullMask),
                 std::runtime_error);
    // Failing must leave no output and no temporary file.
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedInputTest,
                         ::testing::Values("appended", "shortened", "same size",
                                           "same size, time put back", "renamed over"),
                         [](const auto& row) {
                             std::string name = row.param;
                             // Spaces and commas are removed to make valid gtest names.
                             std::erase_if(name, [](char c) { return c == ' ' || c == ','; });
                             return name;
                         });

// The result goes to a pipe whose reader, at the first bytes it gets, writes an address into the
// input's part that the writing pass has not read yet, with the input's size kept.
int changingReaderInput = -1;  // the pipe's read end
// Shared with the reader thread, which cannot capture because it is started from a plain function.
std::string changingReaderPath;
std::thread changingReader;

std::unique_ptr<TextWriter> ChangeTheInputWhileWriting(AdoptedDescriptor pending,
                                                       TextFormat format) {
    ::close(pending.fd);
    int ends[2];
    // Pending's descriptor is closed and the result goes into a pipe instead, while its name is
    // kept.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::system_category(), "pipe");
    }
    changingReaderInput = ends[0];
    changingReader = std::thread([] {
        char buffer[1 << 16];
        bool changed = false;
        // Draining the pipe keeps the writer from blocking. read returns 0 only once every write
        // end is closed.
        while (::read(changingReaderInput, buffer, sizeof buffer) > 0) {
            if (!changed) {
                // Writes at 1 << 20, 1 MiB into the 2 MiB z run. The writing pass, reading in
                // 4096-unit chunks, has not yet reached that point when the first bytes arrive.
                WriteInPlace(changingReaderPath, " eve@spies.org ", 1 << 20);
                changed = true;
            }
        }
        ::close(changingReaderInput);
    });
    return std::make_unique<TextWriter>(AdoptedDescriptor{ends[1], pending.name}, format);
}

TEST_F(WriterSeam, InputChangedInPlaceDuringTheWritingPassFails) {
    TempFolder folder;
    changingReaderPath = folder / "in.txt";
    WriteBytes(changingReaderPath, "bob@mails.com " + std::string(std::size_t{2} << 20, 'z'));
    WriteBytes(folder / "out.txt", "earlier result");
    // An old modification time, so that the change moves it however coarse the file clock is.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, changingReaderPath.c_str(), old, 0), 0);
    SetResultWriterOpener(&ChangeTheInputWhileWriting);
    EXPECT_THROW(
        MaskFile(changingReaderPath, folder / "out.txt", MaskMode::FullMask, nullptr, 4096),
        std::runtime_error);
    // join returns only after the writer's end of the pipe is closed.
    changingReader.join();
    // Confirms that the edit really happened, so the thrown error is caused by it.
    EXPECT_THAT(ReadBytes(changingReaderPath), HasSubstr(" eve@spies.org "));
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "out.txt"));
    // The earlier result must survive, since the new copy never replaces it.
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "earlier result");
}

struct PermissionCase {
    const char* name;
    // input is the mode given to in.txt; umask applies while masking; earlierResult places a 0666
    // out.txt first; expected is the resulting mode, masked with 07777.
    mode_t input;
    mode_t umask;
    bool earlierResult;
    mode_t expected;
};

void PrintTo(const PermissionCase& c, std::ostream* os) {
    *os << c.name;
}

class PermissionTest : public ::testing::TestWithParam<PermissionCase> {};

// Everything in a result but the addresses is the input's text: no one may read it who could
// not read the input.
TEST_P(PermissionTest, ResultIsNeverMoreReadableThanItsInput) {
    const PermissionCase& c = GetParam();
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    ASSERT_EQ(::chmod((folder / "in.txt").c_str(), c.input), 0);
    if (c.earlierResult) {
        WriteBytes(folder / "out.txt", "earlier result");
        // An earlier result readable by all shows that its mode is not carried over.
        ASSERT_EQ(::chmod((folder / "out.txt").c_str(), 0666), 0);
    }
    const mode_t saved = ::umask(c.umask);
    MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask);
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.expected);
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "xxx@xxxxx.com");
}

// Each expected mode equals input & ~umask & 0777. For example, 0664 & ~077 = 0600, and 04755 &
// ~022 & 0777 = 0755, which drops the setuid bit.
INSTANTIATE_TEST_SUITE_P(
    Modes, PermissionTest,
    ::testing::Values(PermissionCase{"Private", 0600, 022, false, 0600},
                      PermissionCase{"PrivateOverAnOpenEarlierResult", 0600, 022, true, 0600},
                      PermissionCase{"GroupReadable", 0640, 022, false, 0640},
                      PermissionCase{"UmaskTakesMore", 0664, 077, false, 0600},
                      PermissionCase{"ReadOnly", 0444, 022, true, 0444},
                      PermissionCase{"SpecialBitsDropped", 04755, 022, false, 0755}),
    [](const auto& row) { return std::string(row.param.name); });

// Snapshots the output folder at the moment the result's file exists and is about to be written.
std::vector<std::string> namesWhileWriting;
std::string watchedFolder;

std::unique_ptr<TextWriter> WatchTheFolder(AdoptedDescriptor pending, TextFormat format) {
    namesWhileWriting.clear();
    // The folder is listed when the writer is opened, before any byte of the result is written.
    for (const auto& entry : std::filesystem::directory_iterator(watchedFolder)) {
        namesWhileWriting.push_back(entry.path().filename().string());
    }
    std::sort(namesWhileWriting.begin(), namesWhileWriting.end());
    // The pending file is passed on unchanged, so the result is written as usual.
    return std::make_unique<TextWriter>(std::move(pending), format);
}

TEST_F(WriterSeam, ResultHasNoNameUntilItIsComplete) {
    TempFolder folder;
    watchedFolder = folder.Path();
    WriteBytes(folder / "in.txt", "bob@mails.com");
    SetResultWriterOpener(&WatchTheFolder);
    // The first run has no out.txt; the second finds the one the first run made.
    for (const bool earlierResult : {false, true}) {
        MaskFile(folder / "in.txt", folder / "out.txt", MaskMode::FullMask);
        if (!earlierResult) {
            // No entry for the result exists while it is written.
            EXPECT_THAT(namesWhileWriting, ElementsAre("in.txt"));
        } else {
            // The earlier out.txt stays until the finished copy replaces it.
            EXPECT_THAT(namesWhileWriting, ElementsAre("in.txt", "out.txt"));
        }
        EXPECT_EQ(ReadBytes(folder / "out.txt"), "xxx@xxxxx.com");
        EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "out.txt"));
    }
}

// A long address whose listing runs out of memory, as a 60 MB one does under a memory limit.
TEST(FileMaskingTest, FailureTheExtractionReportsEndsTheFileWithoutAResult) {
    TempFolder folder;
    constexpr std::size_t kLength = 300000;
    // Keeping the address takes at least its length; reading it, a chunk of the default size,
    // as the file is longer than one chunk.
    constexpr std::size_t kFailingUpTo = kDefaultChunkUnits - 1;
    const std::string address = std::string(kLength - 10, 'a') + "@mails.com";
    // The trailing spaces make the file longer than one chunk.
    WriteBytes(folder / "in.txt",
               "to " + address + " and bob@mails.com" + std::string(kDefaultChunkUnits, ' '));
    WriteBytes(folder / "out.txt", "earlier result");
    // The reporter gathers each report the masking raises, so its origin and text can be checked.
    CollectingReporter reporter;
    {
        // FileMasking is built before the failing range starts, so only allocations made while
        // listing can fail.
        FileMasking masking(folder / "in.txt", kDefaultChunkUnits, nullptr, reporter);
        test::FailingAllocations failing(kLength, kFailingUpTo);
        EXPECT_THROW(masking.ListAddresses(), MaskingReported);
        EXPECT_GE(test::FailingAllocations::Failures(), 1);
    }
    ASSERT_FALSE(reporter.reports.empty());
    // The first report comes from the scanner and names std::bad_alloc.
    EXPECT_EQ(reporter.reports[0].origin, origin::kScanner);
    EXPECT_THAT(reporter.reports[0].description, HasSubstr("bad_alloc"));
    EXPECT_THAT(folder.Names(), ElementsAre("in.txt", "out.txt"));
    // The earlier result is left untouched, since no copy was ever written.
    EXPECT_EQ(ReadBytes(folder / "out.txt"), "earlier result");
}

}  // namespace
}  // namespace veilmark
