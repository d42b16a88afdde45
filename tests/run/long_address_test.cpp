// Addresses too long to keep as text are listed by their place in the file and masked from the
// file read again: the copy is byte for byte the one made with every address kept as text, and
// no piece of memory grows with an address's length.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "run/file_masking.h"
#include "tests/run/failing_allocation.h"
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

std::u32string Repeat(std::u32string_view piece, std::size_t times) {
    std::u32string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// Long addresses alone and inside runs without a line break, tab or space, spelled first in
// mixed case, one nested in another, among short addresses and non-ASCII letters.
std::u32string LongAddressFile(unsigned seed) {
    std::mt19937 random(seed);
    const std::u32string local = Repeat(U"Long.local-", 12);
    const std::u32string domain = Repeat(U"sub-", 30) + U".example.org";
    const std::vector<std::u32string> pieces = {
        local + U"@Mails.com",
        local + U"@mails.COM",
        U"x" + local + U"@mails.com",
        U"ann@" + domain,
        U"ANN@" + domain,
        U"zoë@" + domain,
        local + U"@" + domain,
        U"ann@example.org",
        U"\U0001F600" + local + U"@mails.com.",
        U"lorem",
        U"@",
        U"a@b.c@d.ef",
    };
    const std::vector<std::u32string> separators = {U" ", U"\n", U", ", U"", U",", U"."};
    std::u32string text;
    while (text.size() < 6000) {
        text += pieces[random() % pieces.size()];
        text += separators[random() % separators.size()];
    }
    return text + local + U"@mails.com";
}

struct Masked {
    std::string bytes;
    FileCounts counts;
};

Masked Mask(const std::string& input, const std::string& output, std::size_t longBeyond,
            int threads, MaskMode mode) {
    FileMasking masking(input, 16, nullptr, DiscardReports());
    masking.SetThreads(threads);
    if (longBeyond != 0) {
        masking.SetLongAddressUnits(longBeyond);
    }
    masking.ListAddresses();
    const FileCounts counts = masking.WriteMaskedCopy(output, mode);
    return {ReadBytes(output), counts};
}

class LongAddressTest : public ::testing::TestWithParam<TextFormat> {};

TEST_P(LongAddressTest, AddressesKeptByPlaceGiveTheCopyOfAddressesKeptAsText) {
    const TextFormat format = GetParam();
    TempFolder folder;
    const std::string input = folder / "in.txt";
    const std::string output = folder / "in_Anonymized.txt";
    for (const unsigned seed : {1u, 2u, 3u}) {
        WriteBytes(input, EncodeFile(format, LongAddressFile(seed)));
        for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
            const Masked kept = Mask(input, output, 0, 1, mode);
            ASSERT_GT(kept.counts.occurrences, 10u);
            for (const int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << ", " << threads << " threads");
                const Masked placed = Mask(input, output, 40, threads, mode);
                EXPECT_TRUE(placed.bytes == kept.bytes);
                EXPECT_EQ(placed.counts.addresses, kept.counts.addresses);
                EXPECT_EQ(placed.counts.occurrences, kept.counts.occurrences);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LongAddressTest, ::testing::ValuesIn(kAllFormats),
                         [](const auto& test) { return std::string(FormatName(test.param)); });

// An address of 16 MiB is listed and masked with no piece of memory of 4 MiB or more, by one
// thread and by two: neither pass keeps it, or the units around it, whole.
TEST(LongAddressMemoryTest, NoPieceOfMemoryGrowsWithTheAddress) {
    TempFolder folder;
    const std::string input = folder / "in.txt";
    const std::string output = folder / "in_Anonymized.txt";
    const std::size_t length = std::size_t{16} << 20;
    WriteBytes(input, "Write to " + std::string(length, 'b') + "@Example.com or " +
                          std::string(length, 'B') + "@example.com.\n");
    const std::string masked = std::string(length, 'x') + "@xxxxxxx.com";
    for (const int threads : {1, 2}) {
        Masked result;
        {
            const test::FailingAllocations large(std::size_t{4} << 20,
                                                 std::numeric_limits<std::size_t>::max());
            FileMasking masking(input, std::size_t{1} << 16, nullptr, DiscardReports());
            masking.SetThreads(threads);
            masking.ListAddresses();
            result.counts = masking.WriteMaskedCopy(output, MaskMode::FullMask);
            EXPECT_EQ(test::FailingAllocations::Failures(), 0);
        }
        result.bytes = ReadBytes(output);
        EXPECT_TRUE(result.bytes == "Write to " + masked + " or " + masked + ".\n");
        EXPECT_EQ(result.counts.addresses, 1u);
        EXPECT_EQ(result.counts.occurrences, 2u);
    }
}

}  // namespace
}  // namespace veilmark
