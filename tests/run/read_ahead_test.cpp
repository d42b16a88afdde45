#include "run/read_ahead.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using test::TempFolder;
using test::WriteBytes;

constexpr std::size_t kChunk = 4;

class ReadAheadTest : public ::testing::TestWithParam<std::size_t> {};

// Every unit arrives once and in order, and the trailing byte is there at the end, whether the
// file fits in the first chunk or the helper reads the rest.
TEST_P(ReadAheadTest, ChunksJoinToTheFile) {
    TempFolder folder;
    std::string units;
    for (std::size_t i = 0; i < GetParam(); ++i) {
        units += static_cast<char>('a' + i % 26);
        units += '\0';
    }
    WriteBytes(folder / "in", "\xFF\xFE" + units + "!");
    TextReader reader(folder / "in", kChunk);
    std::u16string joined;
    {
        ReadAhead<char16_t> chunks(reader, kChunk);
        std::u16string chunk;
        while (chunks.Next(chunk)) {
            EXPECT_LE(chunk.size(), kChunk);
            joined += chunk;
        }
        EXPECT_FALSE(chunks.Next(chunk));
    }
    ASSERT_EQ(joined.size(), GetParam());
    for (std::size_t i = 0; i < joined.size(); ++i) {
        EXPECT_EQ(joined[i], static_cast<char16_t>('a' + i % 26));
    }
    EXPECT_EQ(reader.TrailingBytes(), "!");
}

INSTANTIATE_TEST_SUITE_P(Units, ReadAheadTest,
                         ::testing::Values(0, 1, kChunk - 1, kChunk, kChunk + 1, 3 * kChunk, 1000));

// Once stopped, the chunk read ahead is the last the helper takes: the reader stands just past
// it, and whatever reads on gets the chunks after it, none taken away behind its back.
TEST(ReadAheadTest, StoppingEarlyWaitsForTheHelper) {
    TempFolder folder;
    std::string bytes;
    for (std::size_t chunk = 0; chunk < 250; ++chunk) {
        bytes.append(kChunk, static_cast<char>('a' + chunk % 26));
    }
    WriteBytes(folder / "in", bytes);
    TextReader reader(folder / "in", kChunk);
    const auto chunkAt = [](std::size_t index) {
        return std::string(kChunk, static_cast<char>('a' + index % 26));
    };
    for (std::size_t stopAfter = 1; stopAfter < 20; ++stopAfter) {
        reader.Rewind();
        std::string chunk;
        {
            ReadAhead<char> chunks(reader, kChunk);
            for (std::size_t i = 0; i < stopAfter; ++i) {
                ASSERT_TRUE(chunks.Next(chunk));
                ASSERT_EQ(chunk, chunkAt(i));
            }
        }
        for (std::size_t next = stopAfter + 1; next < stopAfter + 4; ++next) {
            ASSERT_TRUE(reader.Next(chunk));
            ASSERT_EQ(chunk, chunkAt(next)) << "stopped after " << stopAfter;
        }
    }
}

}  // namespace
}  // namespace veilmark
