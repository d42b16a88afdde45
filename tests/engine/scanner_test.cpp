#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "reference_masker.h"
#include "sample_texts.h"

namespace veilmark {
namespace {

using Addresses = std::vector<std::string>;

template <CodeUnit Unit>
Addresses Extract(const std::basic_string<Unit>& text) {
    SeenAddresses seen;
    return ExtractEmailToArray<Unit>(text, seen);
}

TEST(BlankPunctuation, BlanksExactlyTheTwentySevenCharacters) {
    const std::string blanked = ",!\"#$%&'()*/:;<=>?[\\]^`{|}~";
    std::string text;
    for (int c = 0; c < 256; ++c) {
        text += static_cast<char>(c);
    }
    std::string expected = text;
    for (char& c : expected) {
        if (blanked.find(c) != std::string::npos) {
            c = ' ';
        }
    }
    BlankPunctuation<char>(text);
    EXPECT_EQ(text, expected);

    // A wide unit whose low byte is a blanked character is left alone.
    std::u16string wide = u"a\u012cb,c";
    BlankPunctuation<char16_t>(wide);
    EXPECT_EQ(wide, u"a\u012cb c");
}

TEST(SplitCandidates, CutsAtTheFourDelimitersAndKeepsRunsWithAtAndDot) {
    const std::string text = "a@b.c\td@e.f\rg@h.i\nj@k.l m@n.o\fp@q.r\vs \xa0t@u.v x@y @. ..@";
    const std::vector<std::string_view> expected = {
        "a@b.c", "d@e.f", "g@h.i", "j@k.l", "m@n.o\fp@q.r\vs", "\xa0t@u.v", "@.", "..@"};
    EXPECT_EQ(SplitCandidates<char>(text), expected);
    EXPECT_TRUE(SplitCandidates<char>("  \n\n").empty());
}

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
        EXPECT_EQ(Extract(samples::Widen<char16_t>(c.text)), c.listed) << "16-bit: " << c.name;
        EXPECT_EQ(Extract(samples::Widen<char32_t>(c.text)), c.listed) << "32-bit: " << c.name;
        std::set<std::string> seen;
        EXPECT_EQ(reference::ExtractEmailToArray(c.text, seen), c.listed)
            << "reference: " << c.name;
    }
}

TEST(ExtractEmailToArray, WideUnitsAroundAnAddress) {
    // Units whose low byte is a delimiter, a blanked character or "@" are none of these.
    EXPECT_EQ(Extract<char16_t>(u"\u4e2d john@mails.com \u3002"), Addresses{"john@mails.com"});
    EXPECT_EQ(Extract<char16_t>(u"\u4e2djohn@mails.com"), Addresses{});
    EXPECT_EQ(Extract<char16_t>(u"a@x.com\u0120b@x.com"), Addresses{});
    EXPECT_EQ(Extract<char16_t>(u"a@x.com\u013eb@x.com"), Addresses{});
    EXPECT_EQ(Extract<char16_t>(u"ab\u0140x.com"), Addresses{});
    EXPECT_EQ(Extract<char32_t>(U"\U0001f600 a@x.com\U0001003e"), Addresses{});
    EXPECT_EQ(Extract<char32_t>(U"\U0001f600 a@x.com\u3000"), Addresses{});
}

TEST(ExtractEmailToArray, LeavesOutWhatAnEarlierCallListed) {
    SeenAddresses seen;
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

TEST(SeenAddresses, IgnoresLetterCaseOnly) {
    SeenAddresses seen;
    EXPECT_TRUE(seen.Insert("Ann@Example.com"));
    EXPECT_FALSE(seen.Insert("ann@example.COM"));
    EXPECT_TRUE(seen.Insert("ann@example.co"));
    EXPECT_TRUE(seen.Insert("ann@example.com."));
    EXPECT_TRUE(seen.Insert("\xc3\x89@x.com"));
    EXPECT_TRUE(seen.Insert("\xc3\xa9@x.com"));
    EXPECT_EQ(seen.size(), 5u);
    // Enough keys to make the table grow several times.
    for (int i = 0; i < 5000; ++i) {
        EXPECT_TRUE(seen.Insert("u" + std::to_string(i) + "@x.com"));
    }
    for (int i = 0; i < 5000; ++i) {
        EXPECT_TRUE(seen.Contains("U" + std::to_string(i) + "@X.com")) << i;
    }
    EXPECT_FALSE(seen.Contains("u5000@x.com"));
}

TEST(ExtractEmailToArray, AgreesWithTheReferenceOnGeneratedTexts) {
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        const std::u32string text = samples::RandomText(random, 40);
        const std::string bytes = samples::Encode<char>(text);
        std::set<std::string> seen;
        const Addresses expected = reference::ExtractEmailToArray(bytes, seen);
        ASSERT_EQ(Extract(bytes), expected) << bytes;
        // Bytes give what the decoded characters give.
        ASSERT_EQ(Extract(samples::Encode<char16_t>(text)), expected) << bytes;
        ASSERT_EQ(Extract(samples::Encode<char32_t>(text)), expected) << bytes;
    }
}

TEST(ExtractEmailToArray, ListsWhatThePatternAcceptsAmongGeneratedTokens) {
    std::mt19937 random(11);
    for (int i = 0; i < 4000; ++i) {
        std::string text;
        for (int j = 0; j < 4; ++j) {
            text += j % 2 == 0 ? samples::RandomCandidate(random) : samples::EditedAddress(random);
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
