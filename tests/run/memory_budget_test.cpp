// Address tables past the process's memory budget: they continue in a file, and the results are
// the same as in memory.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_origins.h"
#include "files/memory_budget.h"
#include "run/anonymizing_run.h"
#include "run/file_masking.h"
#include "tests/support/system_call_faults.h"
#include "tests/support/table_memory_budget.h"
#include "tests/support/temp_folder.h"

namespace veilmark {
namespace {

using test::BudgetOf;
using test::ReadBytes;
using test::ReplacedSystemCalls;
using test::TempFolder;
using test::WriteBytes;
using ::testing::ElementsAre;
using ::testing::SizeIs;

constexpr std::size_t kMiB = std::size_t{1} << 20;

// count distinct addresses, every tenth one again in other letter case, and every hundredth one
// again inside a longer token, where only the index of local parts and domains finds it.
std::string DistinctAddresses(int count, int seed) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        const std::string local = "person." + std::to_string(seed) + "." + std::to_string(i);
        const std::string domain = "host" + std::to_string(i % 1000) + ".org";
        text += local + "@" + domain + "\n";
        if (i % 10 == 0) {
            text += "to " + local + "@HOST" + std::to_string(i % 1000) + ".org\n";
        }
        if (i % 100 == 0) {
            text += "zz" + local + "@" + domain + ".1\n";
        }
    }
    return text;
}

// The files of this process open in folder, as /proc shows them: path and permission bits.
std::vector<std::pair<std::string, unsigned>> OpenIn(const std::string& folder) {
    std::vector<std::pair<std::string, unsigned>> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat info {};
        if (!error && target.starts_with(folder + "/") &&
            ::stat(entry.path().c_str(), &info) == 0) {
            found.emplace_back(target, info.st_mode & 0777);
        }
    }
    return found;
}

// 200,000 distinct addresses take some 15 MiB of table; a budget of 6 MiB (4 MiB of it set apart
// for the file's pages in memory) sends most of it to the file.
// One thread, or the file cut into blocks that threads list and mask side by side, looking the
// table up at the same time.
class TableBeyondTheBudgetTest : public ::testing::TestWithParam<int> {};

TEST_P(TableBeyondTheBudgetTest, GivesTheSameResultsAsInMemory) {
    TempFolder folder;
    const std::string input = folder.MakeFolder("in") + "/many.txt";
    WriteBytes(input, DistinctAddresses(200000, 1));
    const std::string out = folder.MakeFolder("out");
    const MaskMode modes[] = {MaskMode::FullMask, MaskMode::ShortMask};
    std::vector<std::string> expected;
    {
        FileMasking masking(input, kDefaultChunkUnits, nullptr, DiscardReports());
        for (const MaskMode mode : modes) {
            masking.WriteMaskedCopy(out + "/expected.txt", mode);
            expected.push_back(ReadBytes(out + "/expected.txt"));
        }
    }
    std::filesystem::remove(out + "/expected.txt");

    const std::size_t before = TableMemoryInUse();
    {
        const BudgetOf budget(before + 6 * kMiB);
        FileMasking masking(input, kDefaultChunkUnits, nullptr, DiscardReports());
        masking.SetThreads(GetParam());
        masking.SpillBeside(out + "/masked.txt");
        masking.ListAddresses();
        // The file that holds the addresses has no name and is its owner's only.
        const auto open = OpenIn(out);
        ASSERT_THAT(open, SizeIs(1));
        EXPECT_TRUE(open[0].first.ends_with(" (deleted)")) << open[0].first;
        EXPECT_EQ(open[0].second, 0600u);
        EXPECT_LE(TableMemoryInUse(), before + 6 * kMiB);

        for (std::size_t m = 0; m < std::size(modes); ++m) {
            const FileCounts counts = masking.WriteMaskedCopy(out + "/masked.txt", modes[m]);
            EXPECT_EQ(counts.addresses, 200000u);
            EXPECT_TRUE(ReadBytes(out + "/masked.txt") == expected[m]) << m;
        }
    }
    EXPECT_EQ(TableMemoryInUse(), before);
    EXPECT_THAT(folder.Names("out"), ElementsAre("masked.txt"));
}

INSTANTIATE_TEST_SUITE_P(Threads, TableBeyondTheBudgetTest, ::testing::Values(1, 3));

class Options final : public RunOptionsProvider {
public:
    RunOptions CurrentOptions() override { return options; }
    RunOptions options;
};

class Silent final : public RunObserver {
public:
    void Report(const ErrorReport& report) override { reports.push_back(report); }
    void OnProgress(int, int, std::string_view) override {}
    void OnMessage(std::string_view) override {}
    void OnEnd() override {}
    std::vector<ErrorReport> reports;
};

// Files masked at the same time draw on the one budget of the process.
TEST(TableBeyondTheBudget, JobsShareOneBudget) {
    TempFolder folder;
    std::vector<std::string> inputs;
    for (int i = 0; i < 3; ++i) {
        inputs.push_back(folder.MakeFolder("in") + "/f" + std::to_string(i) + ".txt");
        WriteBytes(inputs.back(), DistinctAddresses(20000, i));
    }
    Options options;
    options.options.outputFolder = folder.MakeFolder("memory");
    const auto run = [&](int jobs) {
        AnonymizingRun anonymizing;
        anonymizing.SetJobs(jobs);
        Silent observer;
        const RunSummary summary = anonymizing.Execute(inputs, options, observer);
        EXPECT_EQ(summary.filesWritten, 3);
        EXPECT_THAT(observer.reports, ::testing::IsEmpty());
    };
    run(1);
    const std::size_t before = TableMemoryInUse();
    {
        const BudgetOf budget(before + kMiB);
        options.options.outputFolder = folder.MakeFolder("file");
        run(3);
    }
    EXPECT_EQ(TableMemoryInUse(), before);
    for (int i = 0; i < 3; ++i) {
        const std::string name = "/f" + std::to_string(i) + "_Anonymized.txt";
        EXPECT_TRUE(ReadBytes(folder / "file" + name) == ReadBytes(folder / "memory" + name)) << i;
    }
}

// A disk too full for the table fails the file, with one report that names the folder where
// room must be made; no result, and an earlier one stays.
TEST(TableBeyondTheBudget, AFullDiskFailsTheFileAndSaysWhere) {
    TempFolder folder;
    const std::string input = folder.MakeFolder("in") + "/many.txt";
    WriteBytes(input, DistinctAddresses(50000, 1));
    const std::string out = folder.MakeFolder("out");
    WriteBytes(out + "/many_Anonymized.txt", "earlier result");
    const BudgetOf budget(TableMemoryInUse() + kMiB);
    ReplacedSystemCalls calls;
    calls->reserve = [](int, off_t, off_t) { return ENOSPC; };
    CollectingReporter reports;
    EXPECT_THROW(MaskFile(input, out + "/many_Anonymized.txt", MaskMode::FullMask, nullptr,
                          kDefaultChunkUnits, reports),
                 MaskingReported);
    ASSERT_THAT(reports.reports, SizeIs(1));
    EXPECT_EQ(reports.reports[0].origin, origin::kScanner);
    EXPECT_EQ(reports.reports[0].description,
              "cannot extend the address table's temporary file in " + out +
                  "/: No space left on device");
    EXPECT_THAT(folder.Names("out"), ElementsAre("many_Anonymized.txt"));
    EXPECT_EQ(ReadBytes(out + "/many_Anonymized.txt"), "earlier result");
}

}  // namespace
}  // namespace veilmark
