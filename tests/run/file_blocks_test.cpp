#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "run/file_masking.h"
#include "tests/support/encoded_file.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using test::EncodeFile;
using test::FormatName;
using test::kAllFormats;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using ::testing::ElementsAre;

// Pieces that a file cut into blocks must get right wherever the cuts fall: addresses right
// before and after every kind of separator, one address spelled in several letter cases (the
// first spelling counts, whichever block holds it), addresses that only the extended recogniser
// takes, non-ASCII letters of one to four units, and runs without any line break, tab or space
// longer than several chunks, some made of addresses.
const std::vector<std::u32string> kPieces = {
    U"John.Doe@mails.com",
    U"john.doe@MAILS.com",
    U"JOHN.DOE@mails.COM",
    U"ann@example.org",
    U"ann@example.org.",
    U"<bob_smith@corp.example.co.uk>",
    U"ann+tag@example.org",
    U"mjd-perl-memoize+@plover.com",
    U"orders/sales=ann@example.org?",
    U"{jim}@host.de",
    U"zoë@bücher.example",
    U"x\u00FCy@host.de",
    U"\U0001F600mail@host.de",
    U"xxxx@xxxxx.com",
    U"j...@mails.com",
    U"lorem",
    U"ipsum-dolor",
    U"a@b",
    U"@",
    U"a@b.c@d.ef",
    U"\u00FC\u00FC",
    U"\U0001F600",
    U",",
    U";",
    U".",
};

const std::vector<std::u32string> kSeparators = {U" ", U"\n", U"\r\n", U"\t", U"  ", U", ", U""};

std::u32string RunWithoutSafeCut(std::mt19937& random) {
    std::u32string run;
    const std::size_t length = 150 + random() % 400;
    while (run.size() < length) {
        run += kPieces[random() % kPieces.size()];
        run += random() % 2 == 0 ? U"," : U"";
    }
    return run;
}

// withRuns: some stretches hold no safe cut over several chunks; without them, nearly every chunk
// holds one, and each thread reads and writes its blocks at their places.
std::u32string RandomText(unsigned seed, bool withRuns = true) {
    std::mt19937 random(seed);
    std::u32string text;
    while (text.size() < 3000) {
        if (withRuns && random() % 25 == 0) {
            text += RunWithoutSafeCut(random);
        } else {
            text += kPieces[random() % kPieces.size()];
        }
        text += kSeparators[random() % kSeparators.size()];
    }
    // The file may end inside an address.
    return text + U"Tail.Address@mails.com";
}

struct Masked {
    std::string bytes;
    FileCounts counts;
};

Masked MaskWithThreads(const std::string& input, const std::string& output, std::size_t chunk,
                       int threads, MaskMode mode, bool extended) {
    FileMasking masking(input, chunk, nullptr, DiscardReports());
    masking.SetThreads(threads);
    masking.SetExtended(extended);
    masking.ListAddresses();
    const FileCounts counts = masking.WriteMaskedCopy(output, mode);
    return {ReadBytes(output), counts};
}

class FileBlocksTest : public ::testing::TestWithParam<TextFormat> {};
class FileBlocksLongTokenTest : public ::testing::TestWithParam<TextFormat> {};

// Any number of threads gives the copy and the counts of one thread, byte for byte.
TEST_P(FileBlocksTest, ThreadsGiveTheResultOfOneThread) {
    const TextFormat format = GetParam();
    TempFolder folder;
    const std::string input = folder / "in.txt";
    const std::string output = folder / "in_Anonymized.txt";
    std::string written;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The third text has no long stretch without a safe cut, and for wide units a byte after
        // its last whole unit.
        const bool withRuns = seed < 3;
        written = EncodeFile(format, RandomText(seed, withRuns)) +
                  (withRuns || UnitWidth(format) == 1 ? "" : "\x01");
        WriteBytes(input, written);
        for (const std::size_t chunk : {std::size_t{7}, std::size_t{16}, std::size_t{64}}) {
            for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
                for (const bool extended : {false, true}) {
                    const Masked alone = MaskWithThreads(input, output, chunk, 1, mode, extended);
                    for (const int threads : {2, 3, 8}) {
                        const Masked together =
                            MaskWithThreads(input, output, chunk, threads, mode, extended);
                        SCOPED_TRACE(::testing::Message()
                                     << "seed " << seed << ", chunk " << chunk << ", threads "
                                     << threads
                                     << (mode == MaskMode::FullMask ? ", full" : ", short")
                                     << (extended ? ", extended" : ""));
                        ASSERT_EQ(together.bytes, alone.bytes);
                        EXPECT_EQ(together.counts.addresses, alone.counts.addresses);
                        EXPECT_EQ(together.counts.occurrences, alone.counts.occurrences);
                        EXPECT_EQ(together.counts.leftAsIs, alone.counts.leftAsIs);
                    }
                }
            }
        }
    }
    EXPECT_EQ(ReadBytes(input), written);
}

// A token longer than the listing carries whole, in a run that has no safe cut, is read again
// from the file at its place, past blocks listed side by side.
TEST_P(FileBlocksLongTokenTest, LongTokenAfterBlocksIsReadAgainAtItsPlace) {
    const TextFormat format = GetParam();
    TempFolder folder;
    const std::string input = folder / "long.txt";
    const std::string output = folder / "long_Anonymized.txt";
    std::u32string lines;
    while (lines.size() < 200000) {
        lines += U"Ann@Example.org wrote to bob@mails.com\n";
    }
    const std::u32string local(kCarriedTokenUnits + 1000, U'k');
    WriteBytes(input, EncodeFile(format, lines + local + U"@Example.com. " + lines + local +
                                             U"@example.COM"));

    const Masked alone = MaskWithThreads(input, output, 4096, 1, MaskMode::FullMask, false);
    const Masked together = MaskWithThreads(input, output, 4096, 2, MaskMode::FullMask, false);

    EXPECT_TRUE(together.bytes == alone.bytes);
    EXPECT_EQ(together.counts.addresses, 3u);
    EXPECT_EQ(together.counts.occurrences, alone.counts.occurrences);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileBlocksTest, ::testing::ValuesIn(kAllFormats),
                         [](const auto& test) { return std::string(FormatName(test.param)); });
INSTANTIATE_TEST_SUITE_P(Formats, FileBlocksLongTokenTest,
                         ::testing::Values(TextFormat::Ansi, TextFormat::Utf16Be),
                         [](const auto& test) { return std::string(FormatName(test.param)); });

// A stop while threads work on blocks ends them and leaves no result, in either pass.
TEST(FileBlocksStopTest, StopLeavesNoResult) {
    TempFolder folder;
    const std::string input = folder / "in.txt";
    WriteBytes(input, EncodeFile(TextFormat::Ansi, RandomText(3)));
    for (const double stopAt : {0.1, 0.6}) {
        std::atomic<bool> stop{false};
        FileMasking masking(input, 16, &stop, DiscardReports());
        masking.SetThreads(3);
        masking.SetShareListener([&](double share) {
            if (share >= stopAt) {
                stop.store(true);
            }
        });
        EXPECT_THROW(
            {
                masking.ListAddresses();
                masking.WriteMaskedCopy(folder / "out.txt", MaskMode::FullMask);
            },
            RunStopped)
            << stopAt;
        EXPECT_THAT(folder.Names(), ElementsAre("in.txt"));
    }
}

}  // namespace
}  // namespace veilmark
