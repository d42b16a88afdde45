/*
 * Checks that text may be split at safe cuts, which fall only after a tab, line feed, carriage
 * return or space, without changing any result. The first two tests cover FirstSafeCutEnd and
 * SafeCutEnd, including wide units whose low byte looks like a safe unit. Another checks that the
 * sixteen-at-a-time run walkers LocalRunStart and DomainRunEnd stop where a unit-by-unit walk
 * does. The main test lists a random text whole with StreamingLister and then block by block with
 * BlockLister. It then masks the text whole through StreamingMasker and ExtendedScanner, and again
 * block by block in place, and compares the tables, the masked text, the counts and the found
 * addresses. Each check runs for 8-bit, 16-bit and 32-bit units.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/block_lister.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/unit_classes.h"
#include "engine/extended_scanner.h"
#include "engine/safe_cut.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "sample_texts.h"
#include "tests/support/encoded_text.h"

namespace veilmark {
namespace {

// FirstSafeCutEnd gives the position just after the first safe unit and SafeCutEnd the position
// just after the last one; 0 means the text has none.
TEST(SafeCut, OnlyLineBreaksTabsAndSpacesAreSafe) {
    const struct {
        std::u32string_view text;
        std::size_t first;
        std::size_t last;
    } cases[] = {
        {U"", 0, 0},
        {U"ann@example.org,bob@example.org;<x@y.com>/=?!", 0, 0},
        {U"a b", 2, 2},
        {U"a\tb\rc\nd e", 2, 8},
        {U"\u00A0\u2028\u3000x", 0, 0},  // spaces beyond ASCII are not cut at
        {U"x ", 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstSafeCutEnd(std::u32string_view(c.text)), c.first);
        EXPECT_EQ(SafeCutEnd(std::u32string_view(c.text)), c.last);
        const std::u16string wide = test::Encode<char16_t>(c.text);
        // For the 16-bit form only whether a cut exists is compared, not its position.
        EXPECT_EQ(SafeCutEnd(std::u16string_view(wide)) == 0, c.last == 0);
    }
}

// Units whose low byte is a tab, a line feed, a carriage return or a space are no safe cut, in
// the sixteen-at-a-time search as one at a time.
TEST(SafeCut, WideUnitsAreNotTakenForTheirLowByte) {
    std::u32string text;
    for (int i = 0; i < 5; ++i) {
        // Each repetition holds units whose low byte is a tab (0x109), a line feed (0x10A), a
        // carriage return (0x10D) or a space (0x120, 0xFF20, 0x1F620). Five repetitions make a
        // text long enough to reach the sixteen-unit search.
        text += U"\u0109\u010A\u010D\u0120\uFF20\U0001F620ab";
    }
    // The space before "rest" is the only real safe unit in the text.
    const std::u32string cut = text + U" rest";
    const auto check = [&]<class Unit>(const std::basic_string<Unit>& units) {
        const std::size_t space = units.find(Unit{' '});
        // The first cut must fall just after that space, and the text cut off before the space
        // must have no cut at all.
        EXPECT_EQ(FirstSafeCutEnd(std::basic_string_view<Unit>(units)), space + 1);
        EXPECT_EQ(FirstSafeCutEnd(std::basic_string_view<Unit>(units).substr(0, space)), 0u);
    };
    check(test::Encode<char>(cut));
    check(test::Encode<char16_t>(cut));
    check(test::Encode<char32_t>(cut));
}

// Blocks that begin and end at safe cuts, at random among them.
template <CodeUnit Unit>
std::vector<std::size_t> RandomCuts(const std::basic_string<Unit>& text, std::mt19937& random) {
    // Cuts are block ends: 0, then the position after each safe unit chosen with a one-in-three
    // chance, then the text's end. Adjacent pairs are the blocks, so together they cover the whole
    // text; an empty text gives only {0} and no blocks.
    std::vector<std::size_t> cuts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (detail::IsSafeCut(text[i]) && random() % 3 == 0) {
            cuts.push_back(i + 1);
        }
    }
    if (cuts.back() != text.size()) {
        cuts.push_back(text.size());
    }
    return cuts;
}

struct Scanned {
    std::uint64_t unmasked = 0;
    // Hashes of the found addresses, kept as a set so that the order and number of finds do not
    // affect the comparison.
    std::set<std::uint64_t> found;
};

template <CodeUnit Unit>
typename ExtendedScanner<Unit>::Listener Note(Scanned& scanned) {
    // The listener keeps a reference to the Scanned, which must outlive the scanner that calls it.
    return [&scanned](const FoundAddress<Unit>& found) {
        scanned.found.insert(detail::FoldedHash(found.text));
    };
}

// Listed block by block into one table and masked block by block in place, with text before
// each block that it must neither read nor change, a text gives what it gives whole.
template <CodeUnit Unit>
void CheckBlocksAgainstWholeText(const std::basic_string<Unit>& text, std::mt19937& random,
                                 MaskMode mode, bool extended) {
    const std::basic_string_view<Unit> whole(text);
    AddressTable wholeTable;
    StreamingLister<Unit> lister(wholeTable);
    lister.Feed(whole);
    lister.Finish();
    StreamingMasker<Unit> wholeMasker(wholeTable, mode);
    Scanned wholeScanned;
    ExtendedScanner<Unit> wholeScanner(detail::ByteText::kUtf8, mode, extended,
                                       Note<Unit>(wholeScanned));
    // The masker's output goes through the scanner. The masker's Finish output must pass through
    // the scanner before the scanner's own Finish flushes what it still holds.
    std::basic_string<Unit> expected(wholeScanner.Feed(wholeMasker.Feed(whole)));
    expected += wholeScanner.Feed(wholeMasker.Finish());
    expected += wholeScanner.Finish();

    const std::vector<std::size_t> cuts = RandomCuts(text, random);
    AddressTable blockTable;
    BlockLister<Unit> blockLister;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        blockLister.List(whole.substr(cuts[i], cuts[i + 1] - cuts[i]));
        // On odd blocks the table's addresses are left out before adding, so that both paths of
        // BlockLister must yield the table the whole text gives.
        if (i % 2 == 1) {
            blockLister.LeaveOutListed(blockTable);
        }
        // Reports from adding are discarded; only the resulting addresses are compared.
        blockLister.AddTo(blockTable, DiscardReports());
    }
    ASSERT_EQ(blockTable.Addresses(), wholeTable.Addresses());

    StreamingMasker<Unit> masker(blockTable, mode);
    Scanned scanned;
    ExtendedScanner<Unit> scanner(detail::ByteText::kUtf8, mode, extended, Note<Unit>(scanned));
    std::basic_string<Unit> masked;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        // Whatever stands before the block, an address cut short among it.
        const std::size_t before = random() % 40;
        const std::basic_string<Unit> context =
            std::basic_string<Unit>(whole.substr(cuts[i] - std::min(cuts[i], before))) +
            test::Encode<Unit>(U"ann@example.org");
        std::basic_string<Unit> block = context.substr(0, before);
        block += whole.substr(cuts[i], cuts[i + 1] - cuts[i]);
        // from is the length of the prefix: `before`, or the whole context when the context is
        // shorter.
        const std::size_t from = std::min(before, context.size());
        masker.MaskInPlace(block, from);
        scanner.MaskInPlace(block, from);
        // Masking must start at `from`, leaving the prefix unchanged even when it ends in part of
        // an address. Only the part after the prefix joins the output.
        ASSERT_EQ(block.substr(0, from), context.substr(0, from));
        masked += block.substr(from);
    }
    ASSERT_EQ(masked, expected);
    // Besides the text, the occurrence counts, the unmasked counts and the found addresses must
    // match the whole-text run.
    EXPECT_EQ(masker.Occurrences(), wholeMasker.Occurrences());
    EXPECT_EQ(scanner.Unmasked(), wholeScanner.Unmasked());
    EXPECT_EQ(scanned.found, wholeScanned.found);
}

// The runs that the walks away from an "@" take sixteen units at a time end where a unit by unit
// walk ends, whatever the bounds: at every start and every limit of random texts.
template <CodeUnit Unit>
void RunsEndWhereUnitWalksEnd() {
    const std::vector<char32_t> alphabet = {U'a', U'Z', U'0', U'.', U'-', U'_', U'@', U' ', U'+'};
    std::mt19937 random(5);
    for (int round = 0; round < 20; ++round) {
        std::basic_string<Unit> text;
        for (int i = 0; i < 48; ++i) {
            // In wide texts about one unit in nine is 0x161, whose low byte 0x61 is 'a', so the
            // sixteen-unit walk must not take it for a letter.
            const char32_t unit = sizeof(Unit) > 1 && random() % 9 == 0
                                      ? char32_t{0x161}
                                      : alphabet[random() % alphabet.size()];
            text += static_cast<Unit>(unit);
        }
        const Unit* data = text.data();
        for (std::size_t from = 0; from <= text.size(); ++from) {
            for (std::size_t limit = 0; limit <= from; ++limit) {
                std::size_t begin = from;
                // The reference walk goes back from `from` over local-part characters, never
                // before `limit`.
                while (begin > limit && detail::HasClass(data[begin - 1], detail::kLocalChar)) {
                    --begin;
                }
                ASSERT_EQ(detail::LocalRunStart(data, from, limit), begin) << from << " " << limit;
            }
            for (std::size_t limit = from; limit <= text.size(); ++limit) {
                std::size_t end = from;
                while (end < limit && detail::InDomainClass(data[end])) {
                    ++end;
                }
                // Both overloads, with and without the text size, must stop where the forward unit
                // walk stops.
                ASSERT_EQ(detail::DomainRunEnd(data, from, limit, text.size()), end)
                    << from << " " << limit;
                ASSERT_EQ(detail::DomainRunEnd(data, from, limit), end) << from << " " << limit;
            }
        }
    }
}

TEST(Blocks, RunsEndWhereUnitWalksEnd) {
    RunsEndWhereUnitWalksEnd<char>();
    RunsEndWhereUnitWalksEnd<char16_t>();
    RunsEndWhereUnitWalksEnd<char32_t>();
}

TEST(Blocks, BlocksCutAtSafeCutsGiveWhatTheWholeTextGives) {
    std::mt19937 random(11);
    for (int i = 0; i < 80; ++i) {
        const std::u32string text = samples::RandomText(random, 30);
        // Mode alternates on each round and extended holds for i % 4 below 2, so each of the four
        // combinations runs 20 times.
        const MaskMode mode = i % 2 == 0 ? MaskMode::FullMask : MaskMode::ShortMask;
        const bool extended = i % 4 < 2;
        SCOPED_TRACE(test::Encode<char>(text));
        // All three widths draw on the same generator, so each one is cut into different blocks.
        CheckBlocksAgainstWholeText(test::Encode<char>(text), random, mode, extended);
        CheckBlocksAgainstWholeText(test::Encode<char16_t>(text), random, mode, extended);
        CheckBlocksAgainstWholeText(test::Encode<char32_t>(text), random, mode, extended);
    }
}

}  // namespace
}  // namespace veilmark
