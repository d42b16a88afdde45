/*
 * Tests for CopyFileWhole. They check that it copies every byte and the permission bits, and that
 * a copy whose write fails leaves the earlier destination as it was, with no stray file in the
 * folder. They also check that a missing source fails with ENOENT, names the missing path in its
 * message and creates nothing.
 */
#include "files/file_copy.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/system_call_faults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::ReadBytes;
using test::ReplacedSystemCalls;
using test::TempFolder;
using test::ThrownSystemError;
using ::testing::ElementsAre;

TEST(CopyFileWhole, CopiesEveryByteAndThePermissions) {
    TempFolder temp;
    std::string bytes(200 * 1024 + 3, '\0');  // more than one buffer, zeros and all byte values
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Since 7 and 256 share no factor, each run of 256 bytes holds every byte value once,
        // starting with zero at i = 0.
        bytes[i] = static_cast<char>(i * 7 % 256);
    }
    const std::string from = temp.WriteFile("a.txt", bytes);
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    CopyFileWhole(from, temp / "b.txt");
    EXPECT_EQ(ReadBytes(temp / "b.txt"), bytes);
    struct stat info {};
    ASSERT_EQ(::stat((temp / "b.txt").c_str(), &info), 0);
    // The umask can only be read by setting it, so it is put straight back; with a umask of 022
    // the copy keeps 0640, and with 077 it gets 0600.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(info.st_mode & 0777, 0640 & ~umask);
}

TEST(CopyFileWhole, AFailedCopyLeavesNothingAndKeepsAnEarlierFile) {
    TempFolder temp;
    const std::string from = temp.WriteFile("a.txt", "new\n");
    temp.WriteFile("b.txt", "earlier\n");
    ReplacedSystemCalls calls;
    // Every write fails, so the copy fails on its first write into the destination.
    calls->write = [](int, const void*, std::size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    const std::system_error e = ThrownSystemError([&] { CopyFileWhole(from, temp / "b.txt"); });
    EXPECT_EQ(std::string(e.what()),
              "cannot write file " + (temp / "b.txt") + ": No space left on device");
    EXPECT_EQ(ReadBytes(temp / "b.txt"), "earlier\n");
    // Only the two names the test wrote remain, so nothing half-written is left next to b.txt.
    EXPECT_THAT(temp.Names(), ElementsAre("a.txt", "b.txt"));
}

TEST(CopyFileWhole, AMissingSourceIsNamed) {
    TempFolder temp;
    const std::system_error e =
        ThrownSystemError([&] { CopyFileWhole(temp / "gone.txt", temp / "b.txt"); });
    EXPECT_EQ(e.code().value(), ENOENT);
    EXPECT_NE(std::string(e.what()).find(temp / "gone.txt"), std::string::npos) << e.what();
    // A missing source leaves the folder empty: no destination is created before the source opens.
    EXPECT_TRUE(temp.Names().empty());
}

}  // namespace
}  // namespace veilmark
