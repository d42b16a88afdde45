/*
 * Checks the mask of a single address three ways: against hand-written expectations, against the
 * slow reference, and against the in-place writer the masking pass uses. Each entry of kMaskCases
 * is run through AnonEmail and reference::AnonEmail in both modes. Generated addresses that pass
 * IsValidEmail are then run through detail::WriteMask in char, char16_t and char32_t, and each
 * result must equal the widened AnonEmail result.
 */
#include "engine/mask.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/detail/write_mask.h"
#include "engine/scanner.h"

#include "reference_masker.h"
#include "sample_texts.h"

namespace veilmark {
namespace {

// One address with its expected full and short masks; name is printed when a check fails.
struct MaskCase {
    const char* name;
    std::string address;
    std::string full;
    std::string shortMask;
};

const MaskCase kMaskCases[] = {
    {"worked example", "john@mails.com", "xxxx@xxxxx.com", "j...@mails.com"},
    {"several labels: only the first is hidden", "ann@mail.corp.example.co.uk",
     "xxx@xxxx.corp.example.co.uk", "a..@mail.corp.example.co.uk"},
    {"one-character local part", "j@mails.com", "x@xxxxx.com", "j@mails.com"},
    {"dots, hyphens and underscores in the local part", "a.b-c_d@x.org", "xxxxxxx@x.org",
     "a......@x.org"},
    {"local part ends in a dot", "john.@mails.com", "xxxxx@xxxxx.com", "j....@mails.com"},
    {"letter case of the visible part kept", "John@Mail.Example.COM", "xxxx@xxxx.Example.COM",
     "J...@Mail.Example.COM"},
    {"hyphenated first label", "k@my-host.net", "x@xxxxxxx.net", "k@my-host.net"},
    {"bracketed address", "a@[1.2.3.4]", "x@xx.2.3.4]", "a@[1.2.3.4]"},
};

TEST(AnonEmail, MasksAsDocumentedForNamedCases) {
    for (const MaskCase& c : kMaskCases) {
        EXPECT_EQ(AnonEmail(c.address, MaskMode::FullMask), c.full) << c.name;
        EXPECT_EQ(AnonEmail(c.address, MaskMode::ShortMask), c.shortMask) << c.name;
        // The same expectations are held against the reference, so the engine and the documented
        // algorithm must agree on every named case.
        EXPECT_EQ(reference::AnonEmail(c.address, false), c.full) << "reference: " << c.name;
        EXPECT_EQ(reference::AnonEmail(c.address, true), c.shortMask) << "reference: " << c.name;
    }
}

TEST(AnonEmail, ReportsNothingForAnAddress) {
    CollectingReporter reporter;
    AnonEmail("john@mails.com", MaskMode::ShortMask, reporter);
    AnonEmail("john@mails.com", MaskMode::FullMask, reporter);
    EXPECT_TRUE(reporter.reports.empty());
}

// The masking pass makes its masks from the listed spelling without building strings; they must
// be AnonEmail's.
template <CodeUnit Unit>
void CheckMaskInPlace(const std::string& address) {
    for (bool shortMask : {false, true}) {
        // Pre-filling with '?' makes any unit that WriteMask leaves unwritten show up as a
        // mismatch.
        std::basic_string<Unit> masked(address.size(), Unit{'?'});
        detail::WriteMask(masked.data(), std::string_view(address), shortMask);
        ASSERT_EQ(masked, samples::Widen<Unit>(AnonEmail(
                              address, shortMask ? MaskMode::ShortMask : MaskMode::FullMask)))
            << address;
    }
}

TEST(AnonEmail, IsWhatReplacementWritesInPlace) {
    std::mt19937 random(3);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string address = samples::EditedAddress(random);
        // EditedAddress can produce strings the pattern rejects; only accepted ones have a mask to
        // compare.
        if (!IsValidEmail(address)) {
            continue;
        }
        ++checked;
        CheckMaskInPlace<char>(address);
        CheckMaskInPlace<char16_t>(address);
        CheckMaskInPlace<char32_t>(address);
    }
    for (const MaskCase& c : kMaskCases) {
        CheckMaskInPlace<char>(c.address);
    }
    // Guards against the filter discarding nearly everything, which would make the loop prove
    // little.
    EXPECT_GT(checked, 500);
}

}  // namespace
}  // namespace veilmark
