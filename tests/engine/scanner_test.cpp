/*
 * Checks ExtractEmailToArray for char, char16_t and char32_t against named cases, single
 * characters and a reference implementation. It also checks the address stores that remember
 * addresses regardless of ASCII letter case. Each named case runs in all three widths and through
 * the reference, so the widths and the reference must agree with the listed answer. The generated
 * tests use fixed seeds, so any failure reproduces.
 */
#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/detail/address_store.h"
#include "engine/detail/fold_hash.h"
#include "reference_masker.h"
#include "sample_texts.h"
#include "tests/support/encoded_text.h"
#include "unit_text.h"

namespace veilmark {
namespace {

using Addresses = std::vector<std::string>;

// Uses a fresh AddressTable on each call, so every address in the text is listed. The test
// LeavesOutWhatAnEarlierCallListed instead shares one table across calls.
template <CodeUnit Unit>
Addresses Extract(const std::basic_string<Unit>& text) {
    AddressTable seen;
    return ExtractEmailToArray<Unit>(text, seen);
}

// The scanner blanks 27 punctuation characters in its own copy of the text: each ends a token as
// a delimiter does, every other character stays in the token, and the text itself keeps them.
TEST(Scanner, BlanksExactlyTheTwentySevenCharactersInItsCopy) {
    const std::string blanked = ",!\"#$%&'()*/:;<=>?[\\]^`{|}~";
    const std::string delimiters = "\n\t\r ";
    const std::string localChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.";
    for (int c = 0; c < 256; ++c) {
        const char unit = static_cast<char>(c);
        const std::string text = std::string("a") + unit + "b@x.com";
        Addresses expected;
        if (blanked.find(unit) != std::string::npos || delimiters.find(unit) != std::string::npos) {
            expected = {"b@x.com"};
        } else if (localChars.find(unit) != std::string::npos) {
            expected = {text};
        }
        EXPECT_EQ(Extract(text), expected) << "character " << c;
        // When the whole text is listed, ShortMask turns its first two units into "a.". Otherwise
        // the first two units come out unchanged, because a blanked unit is kept in the output
        // text.
        EXPECT_EQ(
            samples::Masked(text, MaskMode::ShortMask).substr(0, 2),
            expected.size() == 1 && expected[0] == text ? std::string("a.") : text.substr(0, 2))
            << "character " << c;
    }

    // A wide unit whose low byte is a blanked character is none.
    EXPECT_EQ(Extract<char16_t>(u"a\u012cb@x.com"), Addresses{});
    // With a real comma the address after it is listed, so the empty result just above depends on
    // the whole unit value, not its low byte.
    EXPECT_EQ(Extract<char16_t>(u"a,b@x.com"), Addresses{"b@x.com"});
}

// Candidates are the runs between the four delimiters: a form feed, a vertical tab or a no-break
// space is part of one.
TEST(Scanner, CutsCandidatesAtTheFourDelimitersOnly) {
    // Only tab, carriage return, line feed and space cut. The \f, \v and \xa0 glue their
    // neighbours into tokens the pattern rejects, so the text yields just the first four
    // addresses.
    const std::string text =
        "a@b.cc\td@e.ff\rg@h.ii\nj@k.ll m@n.oo\fp@q.rr\vs \xa0t@u.vv x@y @. ..@";
    EXPECT_EQ(Extract(text), (Addresses{"a@b.cc", "d@e.ff", "g@h.ii", "j@k.ll"}));
    EXPECT_EQ(Extract(std::string("m@n.oo\fp")), Addresses{});
    EXPECT_EQ(Extract(std::string("  \n\n")), Addresses{});
}

// name labels a failing case; listed is the expected list, in order of first appearance.
struct ScanCase {
    const char* name;
    std::string text;
    Addresses listed;
};

const ScanCase kScanCases[] = {
    {"empty text", "", {}},
    {"no at sign", "Nothing to see here.", {}},
    {"angle brackets", "Jo <john@mails.com>", {"john@mails.com"}},
    {"parentheses", "(john@mails.com)", {"john@mails.com"}},
    {"quotation marks", "\"john@mails.com\"", {"john@mails.com"}},
    {"comma, semicolon, question and exclamation marks",
     "a@x.com, b@x.com; c@x.com? d@x.com!",
     {"a@x.com", "b@x.com", "c@x.com", "d@x.com"}},
    {"scheme word and colon", "mailto:john@mails.com", {"john@mails.com"}},
    {"full stop at the end of a sentence", "Write to john@mails.com.", {"john@mails.com"}},
    {"two full stops", "Write to john@mails.com..", {}},
    {"plus in the local part", "john+news@mails.com", {}},
    {"letter outside ASCII in the local part", "j\xc3\xb6hn@mails.com", {}},
    {"letter outside ASCII in the domain", "john@m\xc3\xa4ils.com", {}},
    {"digit in the top-level label", "john@mails.c0m", {}},
    {"one-letter top-level label", "john@mails.c", {}},
    {"local part starts with a dot", ".john@mails.com", {}},
    {"local part ends with a dot", "john.@mails.com", {"john.@mails.com"}},
    {"letters glued to the front", "Xjohn@mails.com", {"Xjohn@mails.com"}},
    {"hyphen glued to the front", "--john@mails.com", {"--john@mails.com"}},
    {"no-break space glued to the front (ANSI)", "\xa0john@mails.com", {}},
    {"no-break space glued to the front (UTF-8)", "\xc2\xa0john@mails.com", {}},
    {"same address in another letter case",
     "John@Mails.com and john@mails.COM",
     {"John@Mails.com"}},
    {"order of first appearance",
     "b@x.com a@x.com B@X.COM c@x.com a@x.com",
     {"b@x.com", "a@x.com", "c@x.com"}},
    {"two addresses joined by a hyphen", "a@x.com-b@y.com", {}},
    {"form feed and vertical tab are not delimiters", "a@x.com\fb@x.com c@x.com\vd", {}},
    {"tab, carriage return and line feed are",
     "a@x.com\tb@x.com\r\nc@x.com",
     {"a@x.com", "b@x.com", "c@x.com"}},
    {"blanked characters cut a token", "it's:o'brien@x.com", {"brien@x.com"}},
    {"bracketed forms never survive blanking", "a@[1.2.3.4] b@c.d.4] e@[1.2.3.com", {}},
};

TEST(ExtractEmailToArray, ListsAsDocumentedForNamedCases) {
    for (const ScanCase& c : kScanCases) {
        EXPECT_EQ(Extract(c.text), c.listed) << c.name;
        // Widen copies each byte into one unit of the same value, so a multi-byte sequence becomes
        // several wide units and must still give the same list.
        EXPECT_EQ(Extract(samples::Widen<char16_t>(c.text)), c.listed) << "16-bit: " << c.name;
        EXPECT_EQ(Extract(samples::Widen<char32_t>(c.text)), c.listed) << "32-bit: " << c.name;
        // The reference keeps its own std::set of seen addresses, fresh for each case.
        std::set<std::string> seen;
        EXPECT_EQ(reference::ExtractEmailToArray(c.text, seen), c.listed)
            << "reference: " << c.name;
    }
}

TEST(ExtractEmailToArray, WideUnitsAroundAnAddress) {
    // Units whose low byte is a delimiter, a blanked character or "@" are none of these.
    EXPECT_EQ(Extract<char16_t>(u"\u4e2d john@mails.com \u3002"), Addresses{"john@mails.com"});
    EXPECT_EQ(Extract<char16_t>(u"\u4e2djohn@mails.com"), Addresses{});
    // U+0120 has a space as its low byte but is no delimiter, so both addresses form one rejected
    // token.
    EXPECT_EQ(Extract<char16_t>(u"a@x.com\u0120b@x.com"), Addresses{});
    EXPECT_EQ(Extract<char16_t>(u"a@x.com\u013eb@x.com"), Addresses{});
    // The low byte of U+0140 is "@", but the unit is not one, so the text holds no at sign at all.
    EXPECT_EQ(Extract<char16_t>(u"ab\u0140x.com"), Addresses{});
    EXPECT_EQ(Extract<char32_t>(U"\U0001f600 a@x.com\U0001003e"), Addresses{});
    // U+3000 is no delimiter either, so it stays glued to the address and the token is rejected.
    EXPECT_EQ(Extract<char32_t>(U"\U0001f600 a@x.com\u3000"), Addresses{});
}

TEST(ExtractEmailToArray, LeavesOutWhatAnEarlierCallListed) {
    AddressTable seen;
    EXPECT_EQ(ExtractEmailToArray<char>("a@x.com b@x.com", seen),
              (Addresses{"a@x.com", "b@x.com"}));
    EXPECT_EQ(ExtractEmailToArray<char>("B@X.com c@x.com a@x.com c@x.com", seen),
              Addresses{"c@x.com"});
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.Contains("C@X.COM"));
    EXPECT_FALSE(seen.Contains("d@x.com"));
    seen.Clear();
    EXPECT_EQ(ExtractEmailToArray<char>("a@x.com", seen), Addresses{"a@x.com"});
}

// The one store of addresses, under both passes: keys equal but for ASCII letter case are one.
TEST(AddressStore, IgnoresLetterCaseOnly) {
    detail::AddressStore store(*HeapTableMemory());
    const auto insert = [&](std::string_view key) {
        // second of the returned pair is true only when the key was new.
        return store.Insert(key, detail::FoldedHash(key)).second;
    };
    const auto contains = [&](std::string_view key) {
        return store.Find(key, detail::FoldedHash(key)) != nullptr;
    };
    EXPECT_TRUE(insert("Ann@Example.com"));
    EXPECT_FALSE(insert("ann@example.COM"));
    EXPECT_TRUE(insert("ann@example.co"));
    // The store takes any key, not only addresses. A trailing dot makes a distinct key, and bytes
    // above ASCII are not folded, so both UTF-8 keys below are distinct.
    EXPECT_TRUE(insert("ann@example.com."));
    EXPECT_TRUE(insert("\xc3\x89@x.com"));
    EXPECT_TRUE(insert("\xc3\xa9@x.com"));
    // Six inserts with one case-only duplicate leave five keys.
    EXPECT_EQ(store.size(), 5u);
    // Enough keys to make the table grow several times.
    for (int i = 0; i < 5000; ++i) {
        EXPECT_TRUE(insert("u" + std::to_string(i) + "@x.com"));
    }
    for (int i = 0; i < 5000; ++i) {
        // Upper-case lookups still find the lower-case keys after the table has grown.
        EXPECT_TRUE(contains("U" + std::to_string(i) + "@X.com")) << i;
    }
    EXPECT_FALSE(contains("u5000@x.com"));
    // Wide units never pass for their low byte.
    const std::u16string wide = u"\u0141nn@example.com";
    EXPECT_EQ(store.Find(std::u16string_view(wide), detail::FoldedHash(std::u16string_view(wide))),
              nullptr);
    // Each kept once, as first spelled, in order.
    std::vector<std::string> spelled;
    store.ForEach(
        [&](const char* entry) { spelled.emplace_back(detail::AddressStore::Spelling(entry)); });
    ASSERT_EQ(spelled.size(), 5005u);
    EXPECT_EQ(spelled[0], "Ann@Example.com");
    EXPECT_EQ(spelled[5004], "u4999@x.com");
}

TEST(AddressTable, TakesAddressesOnlyAndIgnoresLetterCase) {
    AddressTable table;
    EXPECT_TRUE(table.Insert("Ann@Example.com"));
    EXPECT_FALSE(table.Insert("ann@example.COM"));
    EXPECT_TRUE(table.Insert("ann@example.co"));
    // Unlike AddressStore, AddressTable refuses keys that are not addresses: a trailing dot, or a
    // letter outside ASCII.
    EXPECT_FALSE(table.Insert("ann@example.com."));
    EXPECT_FALSE(table.Insert("\xc3\x89@x.com"));
    EXPECT_TRUE(table.Contains("ANN@EXAMPLE.COM"));
    EXPECT_EQ(table.Addresses(), (Addresses{"Ann@Example.com", "ann@example.co"}));
    table.Clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.Contains("ann@example.co"));
}

// Seed 7, 300 texts of 40 pieces. The reference run on the char encoding sets the expected list,
// which the 16-bit and 32-bit encodings of the same text must match.
TEST(ExtractEmailToArray, AgreesWithTheReferenceOnGeneratedTexts) {
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const std::u32string text = samples::RandomText(random, 40);
        const std::string bytes = test::Encode<char>(text);
        std::set<std::string> seen;
        const Addresses expected = reference::ExtractEmailToArray(bytes, seen);
        ASSERT_EQ(Extract(bytes), expected) << bytes;
        // Bytes give what the decoded characters give.
        ASSERT_EQ(Extract(test::Encode<char16_t>(text)), expected) << bytes;
        ASSERT_EQ(Extract(test::Encode<char32_t>(text)), expected) << bytes;
    }
}

TEST(ExtractEmailToArray, ListsWhatThePatternAcceptsAmongGeneratedTokens) {
    std::mt19937 random(11);
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        for (int j = 0; j < 4; ++j) {
            text += j % 2 == 0 ? samples::RandomCandidate(random) : samples::EditedAddress(random);
            // Appends ' ', '\t', '.' and ' ' for j = 0 to 3. The full stop is no delimiter, so the
            // third and fourth tokens join into one.
            text += " \t."[j % 3];
        }
        std::set<std::string> seen;
        const Addresses expected = reference::ExtractEmailToArray(text, seen);
        ASSERT_EQ(Extract(text), expected) << text;
        ASSERT_EQ(Extract(samples::Widen<char16_t>(text)), expected) << text;
    }
}

}  // namespace
}  // namespace veilmark
