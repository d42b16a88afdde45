#include "run/temporary_file.h"

#include <gtest/gtest.h>

#include "run/mask_file.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The longest name the platform allows, made of two-byte letters so that cutting it can split one.
std::string LongestName() {
    std::string name;
    while (name.size() + 2 <= 251) {
        name += "\xC3\xA9";
    }
    return name + ".txt";  // 250 + 4 = 254 bytes, plus one ASCII letter
}

TEST(TemporaryFileTest, NameIsHiddenBesideTheTargetAndWithinTheNameLimit) {
    const std::string name = LongestName() + "a";
    ASSERT_EQ(name.size(), 255u);
    const std::string temp = TemporaryNameFor("/out/" + name);
    ASSERT_EQ(temp.rfind("/out/.", 0), 0u) << temp;
    const std::string tempName = temp.substr(5);
    EXPECT_LE(tempName.size(), 255u);
    EXPECT_TRUE(tempName.ends_with(".tmp"));
    // The cut falls between characters: no lone continuation byte right after the kept part.
    const std::size_t kept = tempName.size() - std::string(".XXXXXX.tmp").size();
    EXPECT_NE(static_cast<unsigned char>(tempName[kept - 1]) & 0xC0, 0xC0u);
    EXPECT_NE(TemporaryNameFor("/out/x"), TemporaryNameFor("/out/x"));
}

TEST(TemporaryFileTest, OutputWithTheLongestNameIsWritten) {
    TempFolder folder;
    WriteBytes(folder / "in.txt", "bob@mails.com");
    const std::string output = folder / (LongestName() + "a");
    MaskFile(folder / "in.txt", output, MaskMode::FullMask);
    EXPECT_EQ(ReadBytes(output), "xxx@xxxxx.com");
    EXPECT_EQ(folder.Names().size(), 2u);
}

}  // namespace
}  // namespace veilmark
