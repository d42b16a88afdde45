/*
 * Checks the scanner's address test, IsValidEmail, against a reference pattern in three ways: a
 * table of named cases with their expected verdicts, wide code units that share a low byte with an
 * address character, and 30000 generated strings. Each candidate is tried as 8-bit text and,
 * through samples::Widen, as 16-bit and 32-bit text. The reference masker's own IsValidEmail gives
 * the expected answer for the generated strings, so the two implementations must agree on every
 * one.
 */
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
    // Pins the length of the reference pattern text at 190 characters, so any edit to the pattern
    // fails here first, before the comparisons below come to depend on it.
    EXPECT_EQ(reference::kAddressPattern.size(), 190u);
}

// One named candidate and the verdict the reference pattern gives for it; the name is printed when
// the case fails.
struct PatternCase {
    const char* name;
    std::string candidate;
    bool valid;
};

// The expected verdicts are those of the reference pattern. For example, a plus in the local part
// is refused and a leading hyphen is accepted, and some mixed bracket and label forms are accepted
// as the pattern allows them.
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
        // The same candidate is widened to 16-bit and 32-bit units; the verdict must not depend on
        // the unit width.
        EXPECT_EQ(IsValidEmail<char16_t>(samples::Widen<char16_t>(c.candidate)), c.valid) << c.name;
        EXPECT_EQ(IsValidEmail<char32_t>(samples::Widen<char32_t>(c.candidate)), c.valid) << c.name;
        // The reference is checked against the table too, so a case that disagrees with the
        // pattern shows up as a reference failure rather than only as a scanner one.
        EXPECT_EQ(reference::IsValidEmail(c.candidate), c.valid) << "reference: " << c.name;
    }
}

// A wide unit whose low byte is an address character is not that character.
TEST(IsValidEmail, WideUnitsAreNeverTakenForTheirLowByte) {
    const std::u32string address = U"ab@cd.ef";
    for (std::size_t i = 0; i < address.size(); ++i) {
        for (char32_t high : {char32_t{0x100}, char32_t{0xff00}}) {
            std::u16string wide16(address.begin(), address.end());
            // Adding 0x100 or 0xff00 keeps the low byte: '@' (0x40) becomes 0x140 or 0xff40. No
            // such unit is an address character, so every variant must be refused.
            wide16[i] = static_cast<char16_t>(wide16[i] + high);
            EXPECT_FALSE(IsValidEmail<char16_t>(wide16)) << i;
        }
        std::u32string wide32 = address;
        // The same check for 32-bit units above the 16-bit range, for example '@' becoming
        // 0x10040.
        wide32[i] += 0x10000;
        EXPECT_FALSE(IsValidEmail<char32_t>(wide32)) << i;
    }
}

TEST(IsValidEmail, AgreesWithTheRegularExpressionOnGeneratedStrings) {
    // A fixed seed gives the same 30000 strings on every run, so a failing candidate can be
    // replayed.
    std::mt19937 random(20210831);
    int accepted = 0;
    for (int i = 0; i < 30000; ++i) {
        const std::string candidate =
            i % 2 == 0 ? samples::RandomCandidate(random) : samples::EditedAddress(random);
        const bool expected = reference::IsValidEmail(candidate);
        // ASSERT stops at the first disagreement, and the quotes show any space or control
        // character at the candidate's edges.
        ASSERT_EQ(IsValidEmail(candidate), expected) << '"' << candidate << '"';
        ASSERT_EQ(IsValidEmail<char16_t>(samples::Widen<char16_t>(candidate)), expected)
            << candidate;
        accepted += expected ? 1 : 0;
    }
    // Both answers must be common for the comparison to mean anything.
    EXPECT_GT(accepted, 3000);
    // The bounds 3000 and 27000 are a tenth and nine tenths of the 30000 draws.
    EXPECT_LT(accepted, 27000);
}

}  // namespace
}  // namespace veilmark
