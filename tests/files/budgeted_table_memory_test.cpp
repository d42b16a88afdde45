#include "files/budgeted_table_memory.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/memory_budget.h"
#include "files/spill_file.h"
#include "tests/support/system_call_faults.h"
#include "tests/support/table_memory_budget.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::BudgetOf;
using test::ReplacedSystemCalls;
using test::TempFolder;
using test::ThrownSystemError;
using ::testing::IsEmpty;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// The descriptors of this process open on a file in folder, by what /proc says of them.
std::vector<std::pair<int, std::string>> OpenIn(const std::string& folder) {
    std::vector<std::pair<int, std::string>> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(folder + "/")) {
            found.emplace_back(std::stoi(entry.path().filename().string()), target);
        }
    }
    return found;
}

// Resident pages of files and shared memory mapped by this process, in bytes.
std::size_t ResidentMappedBytes() {
    std::ifstream status("/proc/self/status");
    std::size_t kib = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("RssFile:") || line.starts_with("RssShmem:")) {
            kib += std::stoul(line.substr(line.find(':') + 1));
        }
    }
    return kib * 1024;
}

bool AllZero(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

// The file holds addresses in clear text: no name anyone could open it by, and only its owner
// may read it.
TEST(SpillFile, HasNoNameAndOnlyItsOwnerMayReadIt) {
    TempFolder folder;
    SpillFile spill(folder.Path());
    EXPECT_THAT(OpenIn(folder.Path()), IsEmpty()) << "created before it is needed";
    void* region = spill.Allocate(100000);
    std::memset(region, 'a', 100000);
    EXPECT_THAT(folder.Names(), IsEmpty());
    const auto open = OpenIn(folder.Path());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open[0].second.ends_with(" (deleted)")) << open[0].second;
    struct stat info {};
    ASSERT_EQ(::fstat(open[0].first, &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    spill.Free(region, 100000);
}

TEST(SpillFile, LendsZeroedRegionsAgainAfterTheyAreFreed) {
    TempFolder folder;
    SpillFile spill(folder.Path());
    constexpr std::size_t kSize = 3 * 65536 + 5;
    std::vector<void*> regions;
    for (int i = 0; i < 4; ++i) {
        regions.push_back(spill.Allocate(kSize));
        ASSERT_TRUE(AllZero(regions.back(), kSize));
        EXPECT_TRUE(spill.Holds(regions.back()));
        std::memset(regions.back(), 'x', kSize);
    }
    // Freed in the middle and at the end, then lent again, joined and apart.
    spill.Free(regions[1], kSize);
    spill.Free(regions[2], kSize);
    spill.Free(regions[3], kSize);
    void* large = spill.Allocate(2 * kSize);
    void* small = spill.Allocate(kSize);
    EXPECT_TRUE(AllZero(large, 2 * kSize));
    EXPECT_TRUE(AllZero(small, kSize));
    EXPECT_EQ(static_cast<const char*>(regions[0])[kSize - 1], 'x');
    int onStack = 0;
    EXPECT_FALSE(spill.Holds(&onStack));
    spill.Free(regions[0], kSize);
    spill.Free(large, 2 * kSize);
    spill.Free(small, kSize);
}

// Pages written come out of the process's memory and keep what they hold.
TEST(SpillFile, DroppedPagesLeaveMemoryAndKeepTheirContent) {
    TempFolder folder;
    SpillFile spill(folder.Path());
    constexpr std::size_t kSize = 16 * kMiB;
    auto* region = static_cast<unsigned char*>(spill.Allocate(kSize));
    for (std::size_t i = 0; i < kSize; ++i) {
        region[i] = static_cast<unsigned char>(i * 7);
    }
    const std::size_t written = ResidentMappedBytes();
    spill.DropResidentPages();
    EXPECT_LE(ResidentMappedBytes() + kSize / 2, written);
    for (std::size_t i = 0; i < kSize; i += 4093) {
        ASSERT_EQ(region[i], static_cast<unsigned char>(i * 7)) << i;
    }
    spill.Free(region, kSize);
}

// A full disk is a refusal when the region is asked for, never a fault at a later write into
// the mapping; the message names the folder, where the user must make room.
TEST(SpillFile, ARefusedReservationIsAFailureNamingTheFolder) {
    TempFolder folder;
    SpillFile spill(folder.Path());
    void* region = spill.Allocate(65536);
    {
        ReplacedSystemCalls calls;
        calls->reserve = [](int, off_t, off_t) { return ENOSPC; };
        const std::system_error error = ThrownSystemError([&] { spill.Allocate(65536); });
        EXPECT_EQ(error.code().value(), ENOSPC);
        EXPECT_EQ(std::string(error.what()),
                  "cannot extend the address table's temporary file in " + folder.Path() +
                      ": No space left on device");
    }
    // Nothing was lent: the next region takes the place.
    void* next = spill.Allocate(65536);
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(region) + 65536);
    spill.Free(region, 65536);
    spill.Free(next, 65536);
}

// A process limited in address space (ulimit -v) gets smaller mappings of the file.
TEST(SpillFile, MapsLessWhereTheAddressSpaceIsLimited) {
    TempFolder folder;
    ReplacedSystemCalls calls;
    calls->mmap = [](void* place, std::size_t size, int protection, int flags, int fd,
                     off_t offset) -> void* {
        if (size > 128 * kMiB) {
            errno = ENOMEM;
            return MAP_FAILED;
        }
        return RealSystemCalls().mmap(place, size, protection, flags, fd, offset);
    };
    SpillFile spill(folder.Path());
    auto* first = static_cast<char*>(spill.Allocate(100 * kMiB));
    auto* second = static_cast<char*>(spill.Allocate(50 * kMiB));
    first[100 * kMiB - 1] = 'a';
    second[50 * kMiB - 1] = 'b';
    EXPECT_TRUE(spill.Holds(first + 100 * kMiB - 1));
    EXPECT_TRUE(spill.Holds(second + 50 * kMiB - 1));
    spill.DropResidentPages();
    EXPECT_EQ(first[100 * kMiB - 1], 'a');
    EXPECT_EQ(second[50 * kMiB - 1], 'b');
    spill.Free(first, 100 * kMiB);
    spill.Free(second, 50 * kMiB);
    // Too little address space even for the region: the failure says so.
    calls->mmap = [](void*, std::size_t, int, int, int, off_t) -> void* {
        errno = ENOMEM;
        return MAP_FAILED;
    };
    SpillFile starved(folder.Path());
    EXPECT_EQ(ThrownSystemError([&] { starved.Allocate(kMiB); }).code().value(), ENOMEM);
}

// Budgets of under 32 MiB set 4 MiB apart for the pages of the file that accesses bring in.
TEST(BudgetedTableMemory, TakesFromTheFilePastTheBudget) {
    TempFolder folder;
    const std::size_t before = TableMemoryInUse();
    const BudgetOf budget(before + 12 * kMiB);
    ASSERT_EQ(ResidentSpillAllowance(), 4 * kMiB);
    const auto memory = MakeBudgetedTableMemory(folder.Path());
    const TableMemory::Region first = memory->Allocate(6 * kMiB);
    const TableMemory::Region second = memory->Allocate(4 * kMiB);
    const TableMemory::Region small = memory->Allocate(1000);
    EXPECT_FALSE(first.paged);
    EXPECT_TRUE(second.paged);
    EXPECT_FALSE(small.paged);
    EXPECT_TRUE(AllZero(second.data, 4 * kMiB));
    EXPECT_EQ(TableMemoryInUse(), before + 6 * kMiB + 1000);
    memory->Free(first.data, 6 * kMiB);
    // Room again: the next region comes from memory.
    const TableMemory::Region third = memory->Allocate(4 * kMiB);
    EXPECT_FALSE(third.paged);
    memory->Free(second.data, 4 * kMiB);
    memory->Free(third.data, 4 * kMiB);
    memory->Free(small.data, 1000);
    EXPECT_EQ(TableMemoryInUse(), before);
}

TEST(MemoryBudget, SetsAnEighthApartForResidentPagesOfTheFile) {
    for (const auto& [budget, allowance] : {std::pair{kMiB, 4 * kMiB},
                                            {64 * kMiB, 8 * kMiB},
                                            {256 * kMiB, 32 * kMiB},
                                            {4096 * kMiB, 32 * kMiB}}) {
        const BudgetOf set(budget);
        EXPECT_EQ(ResidentSpillAllowance(), allowance) << budget;
    }
}

// One budget for every thread: what the threads hold together never passes it, and the pages of
// the file that their accesses bring in keep what was written to them.
TEST(BudgetedTableMemory, ThreadsShareOneBudget) {
    TempFolder folder;
    const std::size_t before = TableMemoryInUse();
    // Room for two regions in memory; the other threads' go to the file.
    const BudgetOf budget(before + 12 * kMiB);
    const auto memory = MakeBudgetedTableMemory(folder.Path());
    std::vector<std::thread> threads;
    std::atomic<bool> overdrawn{false};
    std::atomic<bool> lost{false};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                constexpr std::size_t kSize = 3 * kMiB;
                const TableMemory::Region region = memory->Allocate(kSize);
                auto* bytes = static_cast<unsigned char*>(region.data);
                for (std::size_t i = 0; i < kSize; i += 4096) {
                    bytes[i] = static_cast<unsigned char>(t + round);
                }
                if (TableMemoryInUse() > before + 8 * kMiB) {
                    overdrawn = true;
                }
                memory->Accessed(600);
                for (std::size_t i = 0; i < kSize; i += 4096) {
                    if (bytes[i] != static_cast<unsigned char>(t + round)) {
                        lost = true;
                    }
                }
                memory->Free(region.data, kSize);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_FALSE(overdrawn);
    EXPECT_FALSE(lost);
    EXPECT_EQ(TableMemoryInUse(), before);
}

TEST(MemoryBudget, DefaultsToAQuarterOfPhysicalMemory) {
    ReplacedSystemCalls calls;
    calls->sysconf = [](int name) -> long { return name == _SC_PHYS_PAGES ? 1000000 : 4096; };
    EXPECT_EQ(DefaultTableMemoryBudget(), std::size_t{250000} * 4096);
}

}  // namespace
}  // namespace veilmark
