#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "engine/scanner.h"
#include "reference_masker.h"
#include "sample_texts.h"

namespace veilmark {
namespace {

TEST(AddressPattern, ReferenceHoldsTheDocumentedPattern) {
    EXPECT_EQ(reference::kAddressPattern.size(), 190u);
}

struct PatternCase {
    const char* name;
    std::string candidate;
    bool valid;
};

const PatternCase kPatternCases[] = {
    {"plain", "john@mails.com", true},
    {"upper case", "JOHN@MAILS.COM", true},
    {"several labels", "a.b-c_d@mail.ex-ample.co.uk", true},
    {"local part ends in a dot", "john.@mails.com", true},
    {"local part starts with a dot", ".john@mails.com", false},
    {"local part starts with a hyphen", "-john@mails.com", true},
    {"local part of one underscore", "_@mails.com", true},
    {"plus in the local part", "john+tag@mails.com", false},
    {"empty local part", "@mails.com", false},
    {"no at sign", "john.mails.com", false},
    {"two at signs", "a@b@mails.com", false},
    {"domain without a dot", "john@localhost", false},
    {"one-letter top-level label", "john@mails.c", false},
    {"digit in the top-level label", "john@mails.c0m", false},
    {"empty label", "john@mails..com", false},
    {"domain starts with a dot", "john@.mails.com", false},
    {"domain ends with a dot", "john@mails.com.", false},
    {"underscore in the domain", "john@ma_ils.com", false},
    {"label of one hyphen", "john@-.com", true},
    {"numeric labels", "john@1.2.3.com", true},
    {"bracketed address", "john@[192.168.0.1]", true},
    {"bracketed 255", "john@[255.255.255.255]", true},
    {"bracketed 256", "john@[256.1.1.1]", false},
    {"bracketed 260", "john@[1.1.1.260]", false},
    {"bracketed leading zero", "john@[01.1.1.1]", false},
    {"bracketed zeros", "a@[0.0.0.0]", true},
    {"bracketed double zero", "a@[0.0.0.00]", false},
    {"bracketed three octets", "john@[1.2.3]", false},
    {"bracketed five octets", "john@[1.2.3.4.5]", false},
    {"bracket never closed", "john@[1.2.3.4", false},
    {"bracket opened, letters at the end", "john@[1.2.3.com", true},
    {"labels, then an octet and a bracket", "john@mails.com.249]", true},
    {"labels, then a bracket without octet", "john@mails.com.]", false},
    {"closing bracket after letters", "john@mails.com]", false},
    {"letter in the octet", "john@[1.2.3.4a]", false},
    {"letter after UTF-8 bytes", "j\xc3\xb6hn@mails.com", false},
    {"no-break space at the end", "john@mails.com\xa0", false},
    {"space inside", "john @mails.com", false},
    {"line feed at the end", "john@mails.com\n", false},
    {"empty", "", false},
};

TEST(IsValidEmail, AnswersAsThePatternForNamedCases) {
    for (const PatternCase& c : kPatternCases) {
        EXPECT_EQ(IsValidEmail(c.candidate), c.valid) << c.name;
        EXPECT_EQ(IsValidEmail<char16_t>(samples::Widen<char16_t>(c.candidate)), c.valid) << c.name;
        EXPECT_EQ(IsValidEmail<char32_t>(samples::Widen<char32_t>(c.candidate)), c.valid) << c.name;
        EXPECT_EQ(reference::IsValidEmail(c.candidate), c.valid) << "reference: " << c.name;
    }
}

// A wide unit whose low byte is an address character is not that character.
TEST(IsValidEmail, WideUnitsAreNeverTakenForTheirLowByte) {
    const std::u32string address = U"ab@cd.ef";
    for (std::size_t i = 0; i < address.size(); ++i) {
        for (char32_t high : {char32_t{0x100}, char32_t{0xff00}}) {
            std::u16string wide16(address.begin(), address.end());
            wide16[i] = static_cast<char16_t>(wide16[i] + high);
            EXPECT_FALSE(IsValidEmail<char16_t>(wide16)) << i;
        }
        std::u32string wide32 = address;
        wide32[i] += 0x10000;
        EXPECT_FALSE(IsValidEmail<char32_t>(wide32)) << i;
    }
}

std::string RandomCandidate(std::mt19937& random) {
    static constexpr std::array<std::string_view, 22> kPieces = {
        "a", "Z", "k", "0", "1", "2", "5", "9", "25", "255",      "_",
        "-", ".", ".", "@", "@", "[", "]", "+", " ",  "\xc3\xa9", "com"};
    const int length = std::uniform_int_distribution<int>(0, 16)(random);
    std::string candidate;
    for (int i = 0; i < length; ++i) {
        candidate +=
            kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
    }
    return candidate;
}

// Valid addresses of every form with a few random edits, so that both answers are common and
// every part of the pattern sits next to its limits.
std::string EditedAddress(std::mt19937& random) {
    static constexpr std::array<std::string_view, 8> kValid = {"a.b-c_d@ex-ample.co.uk",
                                                               "x@[10.0.255.1]",
                                                               "_-.@1.2.3.com",
                                                               "john@[1.22.3.com",
                                                               "a@b.c.199]",
                                                               "q@[0.0.0.0]",
                                                               "A9@z-z.zz",
                                                               "m.@[250.251.199.9]"};
    static constexpr std::string_view kAlphabet = "aZ0125_-.@[]+ ";
    std::string candidate(
        kValid[std::uniform_int_distribution<std::size_t>(0, kValid.size() - 1)(random)]);
    const int edits = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < edits; ++i) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, candidate.size())(random);
        const char c =
            kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0:
                candidate.insert(at, 1, c);
                break;
            case 1:
                if (at < candidate.size()) {
                    candidate.erase(at, 1);
                }
                break;
            default:
                if (at < candidate.size()) {
                    candidate[at] = c;
                }
                break;
        }
    }
    return candidate;
}

TEST(IsValidEmail, AgreesWithTheRegularExpressionOnGeneratedStrings) {
    std::mt19937 random(20210831);
    int accepted = 0;
    for (int i = 0; i < 30000; ++i) {
        const std::string candidate = i % 2 == 0 ? RandomCandidate(random) : EditedAddress(random);
        const bool expected = reference::IsValidEmail(candidate);
        ASSERT_EQ(IsValidEmail(candidate), expected) << '"' << candidate << '"';
        ASSERT_EQ(IsValidEmail<char16_t>(samples::Widen<char16_t>(candidate)), expected)
            << candidate;
        accepted += expected ? 1 : 0;
    }
    // Both answers must be common for the comparison to mean anything.
    EXPECT_GT(accepted, 3000);
    EXPECT_LT(accepted, 27000);
}

}  // namespace
}  // namespace veilmark
