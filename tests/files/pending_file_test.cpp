/*
 * Tests PendingFile, which builds a result beside its target and puts it in place only when Place
 * or PlaceWhereFree is called, along with the scratch-file helpers. The parameterized tests run
 * for both namings (unnamed where possible, or a hidden temporary name), each with and without an
 * earlier file at the target. They check what the folder lists before, during and after. A
 * PendingFile destroyed without being placed must leave the folder and any earlier file as they
 * were. Replaced system calls simulate a system that refuses to link a file by its descriptor.
 */
#include "files/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <tuple>

#include "files/text_stream.h"
#include "tests/support/system_call_faults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::ReadBytes;
using test::ReplacedSystemCalls;
using test::TempFolder;
using test::ThrownSystemError;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Naming = PendingFile::Naming;

// The longest name the platform allows, made of two-byte letters so that cutting it can split one.
std::string LongestName() {
    // Stops at 250 bytes (125 two-byte letters), since one more would reach 252. The tests then
    // add one ASCII letter to make exactly 255.
    std::string name;
    while (name.size() + 2 <= 251) {
        name += "\xC3\xA9";
    }
    return name + ".txt";  // 250 + 4 = 254 bytes, plus one ASCII letter
}

void Fill(const PendingFile& file, std::string_view bytes) {
    // Writes through the pending file's own descriptor, so no test touches it by path before it is
    // placed.
    const FileDescriptor fd = file.OpenForWriting();
    WriteFully(fd.Get(), bytes.data(), bytes.size(), "pending");
}

TEST(TemporaryFileTest, NameIsHiddenBesideTheTargetAndWithinTheNameLimit) {
    const std::string name = LongestName() + "a";
    ASSERT_EQ(name.size(), 255u);
    // The temporary must sit in the same folder, start with a dot, end in ".tmp" and still fit in
    // 255 bytes, even though the target name alone uses all 255.
    const std::string temp = TemporaryNameFor("/out/" + name);
    ASSERT_EQ(temp.rfind("/out/.", 0), 0u) << temp;
    const std::string tempName = temp.substr(5);
    EXPECT_LE(tempName.size(), 255u);
    EXPECT_TRUE(tempName.ends_with(".tmp"));
    // The cut falls between characters: no lone continuation byte right after the kept part.
    const std::size_t kept = tempName.size() - std::string(".XXXXXX.tmp").size();
    // A byte whose top two bits are both set starts a two-byte letter. It must not be the last
    // byte kept, or its second byte would have been cut away.
    EXPECT_NE(static_cast<unsigned char>(tempName[kept - 1]) & 0xC0, 0xC0u);
    // Two temporaries for the same target differ, so writers to one target get separate files.
    EXPECT_NE(TemporaryNameFor("/out/x"), TemporaryNameFor("/out/x"));
}

// The parameter pairs a naming with whether an earlier file already holds the target's name.
class PendingFileTest : public ::testing::TestWithParam<std::tuple<Naming, bool>> {
protected:
    Naming naming() const { return std::get<0>(GetParam()); }
    bool earlier() const { return std::get<1>(GetParam()); }
};

TEST_P(PendingFileTest, IsSeenOnlyOnceCompleteAndThenWhole) {
    TempFolder folder;
    const std::string target = folder / (LongestName() + "a");
    if (earlier()) {
        // The earlier content is longer than the new one, so any of its bytes left behind after
        // placing would show in the read below.
        WriteBytes(target, "earlier result, longer than the new one");
    }
    const std::vector<std::string> before = folder.Names();
    {
        PendingFile file(target, 0600, naming());
        Fill(file, "new result");
        // An unnamed file adds no entry while it is filled. A hidden name adds exactly one.
        if (naming() == Naming::UnnamedWherePossible) {
            // The file systems the tests run on can hold unnamed files.
            EXPECT_TRUE(file.Unnamed());
            EXPECT_EQ(folder.Names(), before);
        } else {
            EXPECT_EQ(folder.Names().size(), before.size() + 1);
        }
        if (earlier()) {
            // Until Place, readers of the target still see the earlier file whole.
            EXPECT_EQ(ReadBytes(target), "earlier result, longer than the new one");
        }
        file.Place();
    }
    // After placing, the target holds only the new bytes and is the folder's only entry, so no
    // temporary remains.
    EXPECT_EQ(ReadBytes(target), "new result");
    EXPECT_EQ(folder.Names().size(), 1u);
}

TEST_P(PendingFileTest, LeavesNothingAndTheEarlierFileWholeUnlessPlaced) {
    TempFolder folder;
    if (earlier()) {
        WriteBytes(folder / "out.txt", "earlier result");
    }
    const std::vector<std::string> before = folder.Names();
    {
        PendingFile file(folder / "out.txt", 0644, naming());
        Fill(file, "half a res");
    }
    // Without Place, the destructor removes everything it made: the listing matches the one taken
    // before.
    EXPECT_EQ(folder.Names(), before);
    if (earlier()) {
        EXPECT_EQ(ReadBytes(folder / "out.txt"), "earlier result");
    }
}

TEST_P(PendingFileTest, FailureToPlaceNamesTheTargetAndLeavesNothing) {
    TempFolder folder;
    folder.MakeFolder("out");
    if (earlier()) {
        WriteBytes(folder / "out/x.txt", "earlier result");
    }
    {
        PendingFile file(folder / "out/x.txt", 0644, naming());
        // A folder that takes the target's name cannot be replaced by a file.
        std::filesystem::remove_all(folder / "out/x.txt");
        folder.MakeFolder("out/x.txt/inside");
        const std::system_error e = ThrownSystemError([&] { file.Place(); });
        // Placing failures are reported as "cannot write file <target>:" followed by the system's
        // words.
        EXPECT_THAT(e.what(), ::testing::StartsWith("cannot write file " + folder / "out/x.txt:"));
    }
    // Only the folder named x.txt is left: the failed Place leaves no temporary behind.
    EXPECT_THAT(folder.Names("out"), ElementsAre("x.txt"));
}

TEST_P(PendingFileTest, PermissionsAreTheGivenOnesUnderTheUmask) {
    TempFolder folder;
    if (earlier()) {
        WriteBytes(folder / "out.txt", "earlier result");
        ::chmod((folder / "out.txt").c_str(), 0666);
    }
    // umask returns the previous mask, which is restored after placing so later tests keep their
    // own.
    const mode_t saved = ::umask(027);
    {
        PendingFile file(folder / "out.txt", 0664, naming());
        file.Place();
    }
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "out.txt").c_str(), &info), 0);
    // 0664 under mask 027 gives 0640. The earlier file's 0666 must not carry over to the result.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A run places most results where no file is: that takes one step and replaces nothing, so
// nothing has to be checked first; where a file holds the name, nothing happens.
TEST_P(PendingFileTest, PlacesWhereFreeOnlyWhereNoFileHoldsTheName) {
    TempFolder folder;
    const std::string target = folder / "out.txt";
    if (earlier()) {
        WriteBytes(target, "earlier result");
    }
    {
        PendingFile file(target, 0644, naming());
        Fill(file, "new result");
        // A file under a hidden name is placed by renaming it, which Place does.
        const bool free = naming() == Naming::UnnamedWherePossible && !earlier();
        EXPECT_EQ(file.PlaceWhereFree(), free);
        if (!free) {
            if (earlier()) {
                EXPECT_EQ(ReadBytes(target), "earlier result");
            } else {
                EXPECT_FALSE(std::filesystem::exists(target));
            }
            file.Place();
        }
    }
    EXPECT_EQ(ReadBytes(target), "new result");
    EXPECT_THAT(folder.Names(), ElementsAre("out.txt"));
}

INSTANTIATE_TEST_SUITE_P(Namings, PendingFileTest,
                         ::testing::Combine(::testing::Values(Naming::UnnamedWherePossible,
                                                              Naming::HiddenName),
                                            ::testing::Bool()),
                         [](const auto& row) {
                             // Names each instance from its row, such as
                             // "HiddenName_OverAnEarlierFile" or "Unnamed_New".
                             return std::string(std::get<0>(row.param) == Naming::HiddenName
                                                    ? "HiddenName"
                                                    : "Unnamed") +
                                    (std::get<1>(row.param) ? "_OverAnEarlierFile" : "_New");
                         });

TEST(PendingFileTest, MissingFolderFailsNamingTheTarget) {
    TempFolder folder;
    for (const Naming naming : {Naming::UnnamedWherePossible, Naming::HiddenName}) {
        const std::system_error e =
            ThrownSystemError([&] { PendingFile file(folder / "gone/out.txt", 0644, naming); });
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(std::string(e.what()),
                  "cannot create file " + folder / "gone/out.txt" + ": No such file or directory");
    }
}

// A system that refuses to name an unnamed file by its descriptor alone (as older ones do for
// anyone but the superuser) names it through its entry in /proc.
TEST(PendingFileTest, UnnamedFileIsNamedWhereNamingByDescriptorIsRefused) {
    TempFolder folder;
    WriteBytes(folder / "earlier.txt", "earlier result");
    {
        const ReplacedSystemCalls calls;
        // Only linkat calls that name the file by descriptor (AT_EMPTY_PATH) fail. Every other
        // linkat call goes to the real one.
        calls->linkat = [](int fromFolder, const char* from, int toFolder, const char* to,
                           int flags) {
            if ((flags & AT_EMPTY_PATH) != 0) {
                errno = ENOENT;
                return -1;
            }
            return RealSystemCalls().linkat(fromFolder, from, toFolder, to, flags);
        };
        // Covers placing where no file is and placing over an existing file. Both must still
        // report Unnamed and succeed.
        for (const char* name : {"new.txt", "earlier.txt"}) {
            PendingFile file(folder / name, 0644);
            EXPECT_TRUE(file.Unnamed());
            Fill(file, "new result");
            file.Place();
        }
    }
    EXPECT_EQ(ReadBytes(folder / "new.txt"), "new result");
    EXPECT_EQ(ReadBytes(folder / "earlier.txt"), "new result");
    // Names lists sorted, and only the two targets are left.
    EXPECT_THAT(folder.Names(), ElementsAre("earlier.txt", "new.txt"));
}

// Where results are written under a hidden name, a killed writer leaves its temporary behind;
// the next result of the same name takes them away, and nothing else.
TEST(PendingFileTest, PlacingUnderAHiddenNameRemovesStaleTemporariesOfTheSameTarget) {
    TempFolder folder;
    // Both stale names are a dot, the target name, a dot, six letters or digits, and ".tmp".
    const std::vector<std::string> stale = {".x_Anonymized.txt.AbC123.tmp",
                                            ".x_Anonymized.txt.zzzzzz.tmp"};
    // Each name here differs from that shape in one way: five or seven characters, a '-', another
    // target, text after ".tmp", or no leading dot. All of them must survive.
    const std::vector<std::string> others = {
        ".x_Anonymized.txt.AbC12.tmp",   ".x_Anonymized.txt.AbC1234.tmp",
        ".x_Anonymized.txt.AbC-12.tmp",  ".y_Anonymized.txt.AbC123.tmp",
        ".x_Anonymized.txt.AbC123.tmpx", "x_Anonymized.txt.AbC123.tmp"};
    for (const auto& name : stale) {
        WriteBytes(folder / name, "partial");
    }
    for (const auto& name : others) {
        WriteBytes(folder / name, "someone else's");
    }
    {
        PendingFile file(folder / "x_Anonymized.txt", 0644, Naming::HiddenName);
        file.Place();
    }
    std::vector<std::string> expected = others;
    expected.push_back("x_Anonymized.txt");
    // Sorted to match the order in which Names lists entries.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Names(), expected);
}

TEST(ScratchFileTest, HasNoNameAndKeepsWhatIsWritten) {
    TempFolder folder;
    // The scratch file leaves no entry in the folder, reads back what was written, and is created
    // with mode 0600.
    const FileDescriptor scratch = CreateScratchFile(folder.Path());
    WriteFully(scratch.Get(), "spooled", 7, "scratch");
    EXPECT_THAT(folder.Names(), IsEmpty());
    char back[8] = {};
    // Asked for 8 bytes at offset 0, the read stops at the file's end and returns 7.
    EXPECT_EQ(ReadFullyAt(scratch.Get(), back, sizeof back, 0, "scratch"), 7u);
    EXPECT_EQ(std::string(back, 7), "spooled");
    struct stat info {};
    ASSERT_EQ(::fstat(scratch.Get(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A second look at a file that has no name: the listing pass reads a long token again this way.
TEST(ScratchFileTest, ReaderReopensItWithAPositionOfItsOwn) {
    TempFolder folder;
    FileDescriptor scratch = CreateScratchFile(folder.Path());
    WriteFully(scratch.Get(), "abcdef", 6, "scratch");
    // The reader reads the scratch file's descriptor with chunks of 2 units.
    TextReader reader(std::move(scratch), "-", 2);
    std::string chunk;
    ASSERT_TRUE(reader.Next(chunk));
    EXPECT_EQ(chunk, "ab");
    // The reopened reader starts from the beginning with chunks of 4, while the first reader
    // carries on from its own place ("cd"). Both readers must report the same file identity.
    const std::unique_ptr<TextReader> again = reader.Reopen(4);
    ASSERT_TRUE(again->Next(chunk));
    EXPECT_EQ(chunk, "abcd");
    ASSERT_TRUE(reader.Next(chunk));
    EXPECT_EQ(chunk, "cd");
    EXPECT_EQ(again->OpenedState().identity, reader.OpenedState().identity);
}

TEST(ScratchFileTest, MissingFolderFails) {
    TempFolder folder;
    // Creating a scratch file in a folder that does not exist throws std::system_error.
    EXPECT_THROW(CreateScratchFile(folder / "gone"), std::system_error);
}

}  // namespace
}  // namespace veilmark
