/*
 * Tests masking with a given AddressTable and the streaming listing and masking passes. The
 * sources of truth are named cases, the byte-wise reference algorithm, and properties checked on
 * generated texts in all three unit widths. Replaced masks a whole text with a table built from a
 * list. Entangled singles out texts where the reference's one-after-another replacements may
 * legitimately differ from the engine, so the differential tests skip them. The remaining tests
 * check that listing and masking are counted, keep the text's length, and act on characters rather
 * than on the bytes that encode them.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/address_table.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "reference_masker.h"
#include "sample_texts.h"
#include "tests/support/encoded_text.h"
#include "unit_text.h"

namespace veilmark {
namespace {

using Addresses = std::vector<std::string>;

using samples::Masked;

// The second pass over a whole text with a given list.
template <CodeUnit Unit>
std::basic_string<Unit> Replaced(const std::basic_string<Unit>& text, const Addresses& listed,
                                 MaskMode mode, std::uint64_t* count = nullptr) {
    // The table is built from the list itself, so pattern-rejected and case-duplicate entries are
    // dropped there; count, when given, receives the number of occurrences masked.
    return samples::MaskWithTable(text, AddressTable(listed), mode, 0, count);
}

// One list of addresses, a text, its expected full and short masks, and the number of occurrences
// the full mask replaces.
struct ReplaceCase {
    const char* name;
    Addresses listed;
    std::string text;
    std::string full;
    std::string shortMask;
    std::uint64_t replaced;
};

// Where addresses nest or overlap, every occurrence of every listed address is masked; the one
// that starts first wins, and of those starting together the longest.
const ReplaceCase kReplaceCases[] = {
    {"inner address listed first",
     {"bob@x.com", "alice.bob@x.com"},
     "bob@x.com alice.bob@x.com",
     "xxx@x.com xxxxxxxxx@x.com",
     "b..@x.com a........@x.com",
     2},
    {"inner address listed last",
     {"alice.bob@x.com", "bob@x.com"},
     "bob@x.com alice.bob@x.com",
     "xxx@x.com xxxxxxxxx@x.com",
     "b..@x.com a........@x.com",
     2},
    {"letter case ignored, the listed spelling's mask",
     {"Bob@X.Com"},
     "BOB@x.COM bob@X.com",
     "xxx@x.Com xxx@x.Com",
     "B..@X.Com B..@X.Com",
     2},
    {"inside a longer token",
     {"bob@x.com"},
     "x+bob@x.com.au",
     "x+xxx@x.com.au",
     "x+b..@x.com.au",
     1},
    {"same start: the longest", {"ab@c.de", "ab@c.def"}, "ab@c.def", "xx@x.def", "a.@c.def", 1},
    {"same start: the longest, listed first",
     {"ab@c.def", "ab@c.de"},
     "ab@c.def ab@c.de",
     "xx@x.def xx@x.de",
     "a.@c.def a.@c.de",
     2},
    {"earlier start wins over a longer one",
     {"b@c.de.fg", "ab@c.de"},
     "ab@c.de.fg",
     "xx@x.de.fg",
     "a.@c.de.fg",
     1},
    {"overlap across two at signs",
     {"ab@c.de", "de.f@g.hi"},
     "ab@c.de.f@g.hi",
     "xx@x.de.f@g.hi",
     "a.@c.de.f@g.hi",
     1},
    {"back to back", {"ab@c.de"}, "ab@c.deab@c.de", "xx@x.dexx@x.de", "a.@c.dea.@c.de", 2},
    {"an address that looks like a mask",
     {"ab@cde.com", "xx@xxx.com"},
     "ab@cde.com xx@xxx.com",
     "xx@xxx.com xx@xxx.com",
     "a.@cde.com x.@xxx.com",
     2},
    {"entries the pattern rejects are left out",
     {"not an address", "ab@c", "ab@c.de"},
     "ab@c ab@c.de",
     "ab@c xx@x.de",
     "ab@c a.@c.de",
     1},
    {"a bracketed address, which no scan lists but a caller may",
     {"ab@[1.2.3.4]", "cd@e.fg"},
     "x ab@[1.2.3.4] cd@e.fg",
     "x xx@xx.2.3.4] xx@x.fg",
     "x a.@[1.2.3.4] c.@e.fg",
     2},
    {"no entries", {}, "ab@c.de", "ab@c.de", "ab@c.de", 0},
    {"no at sign", {"ab@c.de"}, "abc.de", "abc.de", "abc.de", 0},
};

TEST(StreamingMasker, MasksEveryOccurrenceForNamedCases) {
    for (const ReplaceCase& c : kReplaceCases) {
        std::uint64_t count = 0;
        // Only the full-mode run is checked for its count; the widened runs cover each mode in one
        // of the other two widths.
        EXPECT_EQ(Replaced(c.text, c.listed, MaskMode::FullMask, &count), c.full) << c.name;
        EXPECT_EQ(count, c.replaced) << c.name;
        EXPECT_EQ(Replaced(c.text, c.listed, MaskMode::ShortMask), c.shortMask) << c.name;
        EXPECT_EQ(Replaced(samples::Widen<char16_t>(c.text), c.listed, MaskMode::FullMask),
                  samples::Widen<char16_t>(c.full))
            << "16-bit: " << c.name;
        EXPECT_EQ(Replaced(samples::Widen<char32_t>(c.text), c.listed, MaskMode::ShortMask),
                  samples::Widen<char32_t>(c.shortMask))
            << "32-bit: " << c.name;
    }
}

TEST(StreamingMasker, WideUnitsAroundAndInsideAreNotAddressCharacters) {
    const Addresses listed = {"ab@c.de"};
    // A listed address between CJK units is still found, because the non-ASCII neighbours are not
    // address characters.
    EXPECT_EQ(Replaced<char16_t>(u"\u4e2dab@c.de\u3002", listed, MaskMode::FullMask),
              u"\u4e2dxx@x.de\u3002");
    // 0x161 and 0x140 end in the bytes of "a" and "@".
    EXPECT_EQ(Replaced<char16_t>(u"\u0161b@c.de a\u0140c.de", listed, MaskMode::FullMask),
              u"\u0161b@c.de a\u0140c.de");
    EXPECT_EQ(Replaced<char32_t>(U"ab@c.d\U00010065", listed, MaskMode::FullMask),
              U"ab@c.d\U00010065");
}

TEST(AddressTable, KnowsItsSizeAndLongestAddress) {
    const AddressTable table({"ab@c.de", "AB@C.DE", "abc@d.efg", "nope"});
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.LongestAddress(), 9u);
    EXPECT_EQ(table.Addresses(), (Addresses{"ab@c.de", "abc@d.efg"}));
    EXPECT_TRUE(AddressTable(Addresses{}).empty());
}

TEST(StreamingPasses, ListAndMaskAWholeText) {
    const std::string text = "From: <Ann@Example.com>\r\nCc: bob@x.org, ANN@example.COM.\r\n";
    samples::MaskCounts counts;
    EXPECT_EQ(Masked(text, MaskMode::ShortMask, 0, &counts),
              "From: <A..@Example.com>\r\nCc: b..@x.org, A..@Example.com.\r\n");
    EXPECT_EQ(counts.addresses, 2u);
    EXPECT_EQ(counts.occurrences, 3u);
}

// One table, filled by the first pass, serves both masks: masks are made as they are written.
TEST(StreamingPasses, OneTableServesEitherMask) {
    const std::string text = "Ann.Lee@Mail.Example.com ann.lee@mail.example.COM x@y.zz";
    AddressTable table;
    StreamingLister<char> lister(table);
    lister.Feed(text);
    lister.Finish();
    // Both occurrences keep the visible part "Example.com" of the first spelling, whichever letter
    // case they were written in.
    EXPECT_EQ(samples::MaskWithTable(text, table, MaskMode::FullMask),
              "xxxxxxx@xxxx.Example.com xxxxxxx@xxxx.Example.com x@x.zz");
    EXPECT_EQ(samples::MaskWithTable(text, table, MaskMode::ShortMask),
              "A......@Mail.Example.com A......@Mail.Example.com x@y.zz");
}

// True when the documented algorithm and ours may differ on this text: a listed address occurs
// inside another one or inside another's mask, or two occurrences overlap.
bool Entangled(const std::string& text, const Addresses& listed, bool shortMask) {
    // Every ordered pair of list entries is tried, since containment runs one way. The outer
    // address's mask is searched too because the reference, replacing one address after another,
    // can find a later address inside an earlier mask, as in the named "looks like a mask" case.
    for (const std::string& inner : listed) {
        for (const std::string& outer : listed) {
            if (&inner == &outer) {
                continue;
            }
            const std::string folded = samples::FoldCase(inner);
            if (samples::FoldCase(outer).find(folded) != std::string::npos ||
                samples::FoldCase(reference::AnonEmail(outer, shortMask)).find(folded) !=
                    std::string::npos) {
                return true;
            }
        }
    }
    // An occurrence that starts before the previous one ends overlaps it.
    const auto occurrences = samples::AllOccurrences(text, listed);
    for (std::size_t i = 1; i < occurrences.size(); ++i) {
        if (occurrences[i].first < occurrences[i - 1].second) {
            return true;
        }
    }
    return false;
}

// The differential test: the streaming passes, in chunks of every size, against the documented
// algorithm done literally. Where addresses entangle the two may differ by design; the named
// cases above cover those.
TEST(StreamingPasses, AgreeWithTheDocumentedAlgorithmWhereNoAddressesEntangle) {
    std::mt19937 random(42);
    int compared = 0;
    constexpr int kTexts = 600;
    for (int i = 0; i < kTexts; ++i) {
        const std::string text = test::Encode<char>(samples::RandomText(random, 30));
        // Odd texts use the short mask and even texts the full mask.
        const bool shortMask = i % 2 == 1;
        if (Entangled(text, samples::Listed(text), shortMask)) {
            continue;
        }
        ++compared;
        // Chunk sizes vary from 0 to 40 so results are compared across many split points.
        const std::size_t chunk = std::uniform_int_distribution<std::size_t>(0, 40)(random);
        ASSERT_EQ(Masked(text, shortMask ? MaskMode::ShortMask : MaskMode::FullMask, chunk),
                  reference::MaskText(text, shortMask))
            << text << " in chunks of " << chunk;
    }
    // Ensures the Entangled filter leaves enough texts for the comparison to mean something.
    EXPECT_GT(compared, kTexts / 4);
}

template <CodeUnit Unit>
void CheckMaskingProperties(const std::basic_string<Unit>& original, MaskMode mode) {
    const std::basic_string<Unit> masked = Masked(original, mode);
    // Masks keep the length of what they cover, so the whole text keeps its length in every unit
    // width.
    ASSERT_EQ(masked.size(), original.size());

    // Only units inside occurrences of listed addresses change.
    const auto occurrences = samples::AllOccurrences(original, samples::Listed(original));
    std::vector<bool> covered(original.size());
    for (const auto& [begin, end] : occurrences) {
        std::fill(covered.begin() + static_cast<std::ptrdiff_t>(begin),
                  covered.begin() + static_cast<std::ptrdiff_t>(end), true);
    }
    for (std::size_t i = 0; i < original.size(); ++i) {
        // A unit may differ from the original only where some listed address occurred.
        ASSERT_TRUE(masked[i] == original[i] || covered[i]) << "unit " << i;
    }

    // No listed address survives unmasked.
    for (const std::string& address : samples::Listed(masked)) {
        ASSERT_EQ(AnonEmail(address, mode), address);
    }

    // Masking again changes at most the letter case of what masks leave visible.
    const std::basic_string<Unit> again = Masked(masked, mode);
    // A second pass may rewrite an occurrence in the letter case of a first spelling found in the
    // masked text, so the comparison folds case.
    ASSERT_EQ(samples::FoldCase(again), samples::FoldCase(masked));
}

TEST(StreamingPasses, KeepTheirPropertiesOnGeneratedTexts) {
    std::mt19937 random(1234);
    for (int i = 0; i < 300; ++i) {
        const std::u32string text = samples::RandomText(random, 30);
        const MaskMode mode = i % 2 == 0 ? MaskMode::FullMask : MaskMode::ShortMask;
        SCOPED_TRACE(test::Encode<char>(text));
        CheckMaskingProperties(test::Encode<char>(text), mode);
        CheckMaskingProperties(test::Encode<char16_t>(text), mode);
        CheckMaskingProperties(test::Encode<char32_t>(text), mode);
    }
}

// Against the documented algorithm with the counts: every listed address counted once, every
// occurrence once (none overlap where nothing entangles). In all three unit widths.
template <CodeUnit Unit>
void CheckAgainstReference(const std::string& text, MaskMode mode) {
    const bool shortMask = mode == MaskMode::ShortMask;
    const Addresses listed = samples::Listed(text);
    ASSERT_FALSE(Entangled(text, listed, shortMask)) << text;
    samples::MaskCounts counts;
    const std::basic_string<Unit> masked = Masked(samples::Widen<Unit>(text), mode, 0, &counts);
    ASSERT_EQ(masked, samples::Widen<Unit>(reference::MaskText(text, shortMask)));
    // Without entanglement no occurrences overlap, so each occurrence the reference would replace
    // is counted exactly once.
    ASSERT_EQ(counts.occurrences, samples::AllOccurrences(text, listed).size());
    ASSERT_EQ(counts.addresses, listed.size());
}

TEST(StreamingPasses, CountWhatTheyListAndReplace) {
    std::mt19937 random(77);
    int compared = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string text = test::Encode<char>(samples::RandomText(random, 30));
        const MaskMode mode = i % 2 == 0 ? MaskMode::FullMask : MaskMode::ShortMask;
        if (Entangled(text, samples::Listed(text), mode == MaskMode::ShortMask)) {
            continue;
        }
        ++compared;
        SCOPED_TRACE(text);
        CheckAgainstReference<char>(text, mode);
        CheckAgainstReference<char16_t>(text, mode);
        CheckAgainstReference<char32_t>(text, mode);
    }
    EXPECT_GT(compared, 50);
}

TEST(StreamingPasses, AgreeWithTheDocumentedAlgorithmOnLongTokens) {
    std::string glued;
    for (int i = 0; i < 40; ++i) {
        // The glued run has no separators, so the reference splits it into one token with many '@'
        // signs, which the pattern rejects. Its addresses are masked only because the two leading
        // copies are listed and replacement ignores token boundaries.
        glued += i % 3 == 0 ? "john.smith@mails.com" : "Ann-Lee@Example.org";
    }
    const std::string local(1000, 'a');
    // The 1000-unit local part is listed on its own, and its occurrence after the '+' is masked
    // although that token fails the pattern. The run of '@' signs is rejected, and the trailing
    // ".." loses only one dot.
    const std::string text = "john.smith@mails.com ann-lee@example.org " + glued + " " + local +
                             "@x.com " + local + "+" + local + "@x.com " + std::string(600, '@') +
                             " " + glued + "..";
    CheckAgainstReference<char>(text, MaskMode::FullMask);
    CheckAgainstReference<char16_t>(text, MaskMode::ShortMask);
}

TEST(StreamingPasses, MaskBytesAsTheirDecodedCharacters) {
    std::mt19937 random(99);
    for (int i = 0; i < 300; ++i) {
        const std::u32string text = samples::RandomText(random, 30);
        const MaskMode mode = i % 2 == 0 ? MaskMode::FullMask : MaskMode::ShortMask;
        const std::u32string masked = Masked(text, mode);
        // Masking the characters and then encoding them must equal encoding first and then
        // masking, in both the 8-bit and the 16-bit encodings.
        ASSERT_EQ(Masked(test::Encode<char>(text), mode), test::Encode<char>(masked));
        ASSERT_EQ(Masked(test::Encode<char16_t>(text), mode), test::Encode<char16_t>(masked));
    }
}

}  // namespace
}  // namespace veilmark
