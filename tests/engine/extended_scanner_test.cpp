#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/extended_scanner.h"

namespace veilmark {
namespace {

struct Scan {
    std::u32string text;                // the text as the scanner leaves it
    std::vector<std::u32string> found;  // the unmasked addresses, as they stood when found
};

// Scans 32-bit text cut into chunks of the given sizes (cycled; 0 means the whole text).
Scan ScanInChunks(std::u32string_view text, bool mask, MaskMode mode,
                  const std::vector<std::size_t>& sizes) {
    Scan scan;
    ExtendedScanner<char32_t> scanner(
        ByteText::kUtf8, mode, mask,
        [&](const FoundAddress<char32_t>& found) { scan.found.emplace_back(found.text); });
    std::size_t next = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = sizes[next++ % sizes.size()];
        size = size == 0 ? text.size() : std::min(size, text.size() - at);
        scan.text += scanner.Feed(text.substr(at, size));
        at += size;
    }
    scan.text += scanner.Finish();
    return scan;
}

TEST(ExtendedScannerTest, FindsAddressesWithoutThePunctuationAroundThem) {
    struct Case {
        std::u32string text;
        std::vector<std::u32string> found;
    };
    const std::vector<Case> cases = {
        {U"ann+tag@x.org", {U"ann+tag@x.org"}},
        {U"\"'ann+tag@x.org'\".", {U"ann+tag@x.org"}},
        {U"{o'neil@mail.ie}", {U"o'neil@mail.ie"}},
        {U"mailto:ann@x.org?subject=hi", {U"ann@x.org"}},
        {U"jos\u00e9@ex\u00e4mple.de...", {U"jos\u00e9@ex\u00e4mple.de"}},
        {U"\u00abann@x.org\u00bb \u201cbob@y.com\u201d", {U"ann@x.org", U"bob@y.com"}},
        {U"_a-b.@x.org", {U"_a-b.@x.org"}},
        {U"(mjd-perl-memoize+@plover.com)", {U"mjd-perl-memoize+@plover.com"}},
        {U"a@b.com@c.org", {U"a@b.com", U"b.com@c.org"}},
        // No address: a one-letter or numeric top-level label, empty labels, nothing before "@".
        {U"+@x.org ann@x.c ann@x.12 ann@x..org ann@.org @x.org ann@org", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScanInChunks(c.text, false, MaskMode::FullMask, {0}).found, c.found)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST(ExtendedScannerTest, PartsLongerThanTheMailLimitsAreNoAddress) {
    const std::u32string longLocal(ExtendedScanner<char32_t>::kLongestPart + 1, U'a');
    EXPECT_TRUE(ScanInChunks(longLocal + U"@x.org", false, MaskMode::FullMask, {0}).found.empty());
    const std::u32string longest(ExtendedScanner<char32_t>::kLongestPart, U'a');
    EXPECT_EQ(ScanInChunks(U" " + longest + U"@x.org", false, MaskMode::FullMask, {0}).found.size(),
              1u);
}

// Chunk edges change nothing, in masking as in finding, whatever falls on them.
TEST(ExtendedScannerTest, ChunkEdgesNeverChangeTheResult) {
    std::mt19937 random(13);
    const std::vector<std::u32string> pieces = {U"ann+tag@x.org",
                                                U" ",
                                                U"jos\u00e9@ex\u00e4mple.de",
                                                U".",
                                                U"@",
                                                U"\n",
                                                U"a@b.com@c.org",
                                                U"+",
                                                U"x",
                                                U"\u201c",
                                                U"'",
                                                U"b.c",
                                                std::u32string(1500, U'q'),
                                                U"q@r.st"};
    std::u32string text;
    for (int i = 0; i < 3000; ++i) {
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
        for (const bool mask : {false, true}) {
            const Scan whole = ScanInChunks(text, mask, mode, {0});
            ASSERT_FALSE(whole.found.empty());
            EXPECT_EQ(whole.text.size(), text.size());
            for (const auto& sizes : std::vector<std::vector<std::size_t>>{
                     {1}, {7}, {64}, {1031, 1, 2, 1500}, {4096}}) {
                const Scan chunked = ScanInChunks(text, mask, mode, sizes);
                EXPECT_EQ(chunked.text, whole.text);
                EXPECT_EQ(chunked.found, whole.found);
            }
        }
    }
}

// A masked text holds no address but in its masked form: masking is its own check.
TEST(ExtendedScannerTest, MaskedTextChecksClean) {
    const std::u32string text =
        U"a@b.com@c.org ann+tag@x.org.uk, x.+y@z.de \u043f\u0451\u0442\u0440@\u043f.\u0440\u0444";
    for (const MaskMode mode : {MaskMode::FullMask, MaskMode::ShortMask}) {
        const Scan masked = ScanInChunks(text, true, mode, {0});
        std::uint64_t unmasked = 0;
        ExtendedScanner<char32_t> check(ByteText::kUtf8, mode, false,
                                        [&](const FoundAddress<char32_t>&) { ++unmasked; });
        check.Feed(masked.text);
        check.Finish();
        EXPECT_EQ(unmasked, 0u) << std::string(masked.text.begin(), masked.text.end());
    }
}

// In 8-bit text a UTF-8 sequence is one character: its bytes are masked together, a quote
// made of three bytes stays, and a broken sequence ends the address.
// Runs of "x" of every length around an "@" of 8-bit text, at the text's edges too: in their
// full mask they are left as they are, and one other letter next to the run makes an address.
TEST(ExtendedScannerTest, FullMasksOfAnyLengthAreLeftAsIs) {
    const auto unmasked = [](const std::string& text) {
        ExtendedScanner<char> scanner(ByteText::kUtf8, MaskMode::FullMask, false, nullptr);
        scanner.Feed(text);
        scanner.Finish();
        return scanner.Unmasked();
    };
    for (std::size_t local = 1; local <= 20; ++local) {
        for (std::size_t label = 1; label <= 20; ++label) {
            const std::string masked = std::string(local, 'x') + "@" + std::string(label, 'x');
            SCOPED_TRACE(masked);
            EXPECT_EQ(unmasked(masked + ".com"), 0u);
            EXPECT_EQ(unmasked("see " + masked + ".com, then"), 0u);
            EXPECT_EQ(unmasked("y" + masked + ".com"), 1u);
            EXPECT_EQ(unmasked("see y" + masked + ".com"), 1u);
            EXPECT_EQ(unmasked(masked + "y.com"), 1u);
            EXPECT_EQ(unmasked(std::string(local, 'x') + "y@" + std::string(label, 'x') + ".com"),
                      1u);
        }
    }
}

TEST(ExtendedScannerTest, ReadsUtf8SequencesAsCharacters) {
    auto masked = [](std::string_view text, ByteText bytes) {
        ExtendedScanner<char> scanner(bytes, MaskMode::FullMask, true, nullptr);
        std::string out(scanner.Feed(text));
        out += scanner.Finish();
        return out;
    };
    EXPECT_EQ(masked("\xe2\x80\x9cjos\xc3\xa9@b.de\xe2\x80\x9d", ByteText::kUtf8),
              "\xe2\x80\x9cxxxxx@x.de\xe2\x80\x9d");
    EXPECT_EQ(masked("jo\xa9s@b.de", ByteText::kUtf8), "jo\xa9x@x.de");
    // Without the mark: UTF-8 where the bytes form it, Windows-1252 elsewhere.
    EXPECT_EQ(masked("jos\xc3\xa9@b.de \x93r\xe9@b.de\x94", ByteText::kWindows1252),
              "xxxxx@x.de \x93xx@x.de\x94");
}

}  // namespace
}  // namespace veilmark
