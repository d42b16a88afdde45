#include "engine/table_memory.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/address_table.h"
#include "engine/error_report.h"
#include "engine/streaming_lister.h"
#include "unit_text.h"

namespace veilmark {
namespace {

// Heap memory that hands out a given number of regions and refuses the next, marks them all
// paged, and counts what it hears.
class RationedMemory final : public TableMemory {
public:
    Region Allocate(std::size_t size) override {
        if (left == 0) {
            throw std::runtime_error("memory refused");
        }
        --left;
        ++live;
        return {HeapTableMemory()->Allocate(size).data, true};
    }
    void Free(void* data, std::size_t size) noexcept override {
        --live;
        HeapTableMemory()->Free(data, size);
    }
    void Accessed(std::size_t count) noexcept override { accessed += count; }

    std::size_t left = std::numeric_limits<std::size_t>::max();
    int live = 0;
    std::size_t accessed = 0;
};

std::string ManyAddresses(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "user" + std::to_string(i) + "@host" + std::to_string(i % 97) + ".org\n";
    }
    return text;
}

// Once the table refuses an address the listing has failed; the addresses after it would each
// fail alike and bury the one report that says why.
TEST(TableMemory, ARefusalFailsTheListingWithOneReport) {
    const auto memory = std::make_shared<RationedMemory>();
    memory->left = 6;
    {
        AddressTable table(memory);
        CollectingReporter reports;
        StreamingLister<char> lister(table, reports);
        lister.Feed(ManyAddresses(20000));
        lister.Finish();
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].step, 126);
        EXPECT_EQ(reports.reports[0].description, "memory refused");
        // What the table took before the refusal it holds whole.
        ASSERT_GT(table.size(), 0u);
        ASSERT_LT(table.size(), 20000u);
        for (const std::string& address : table.Addresses()) {
            EXPECT_TRUE(table.Contains(address)) << address;
        }
    }
    EXPECT_EQ(memory->live, 0);
}

// The index of local parts and domains is built on the first "@" that needs it, in the middle of
// the masking pass. A refusal there must leave no half-built index behind for the next masking
// to trust: it would find no occurrence, and leave the address in clear text.
TEST(TableMemory, AnIndexRefusedWhileMaskingIsBuiltWholeLater) {
    const std::string text = "abcde@x.org bob@x.org zzbob@x.org.1\n";
    const std::string expected = samples::Masked(text, MaskMode::FullMask);
    ASSERT_NE(expected.find("zzxxx@x.org.1"), std::string::npos);

    // Refused at each of the index's allocations in turn.
    for (std::size_t granted = 0; granted < 5; ++granted) {
        const auto memory = std::make_shared<RationedMemory>();
        {
            AddressTable table(memory);
            StreamingLister<char> lister(table);
            lister.Feed(text);
            lister.Finish();
            const std::size_t accessedWhileListing = memory->accessed;
            EXPECT_GT(accessedWhileListing, 0u);

            memory->left = granted;
            EXPECT_THROW(samples::MaskWithTable(text, table, MaskMode::FullMask),
                         std::runtime_error)
                << granted;
            memory->left = std::numeric_limits<std::size_t>::max();
            EXPECT_EQ(samples::MaskWithTable(text, table, MaskMode::FullMask), expected) << granted;
            EXPECT_GT(memory->accessed, accessedWhileListing);
        }
        EXPECT_EQ(memory->live, 0);
    }
}

TEST(TableMemory, ClearKeepsTheTablesMemory) {
    const auto memory = std::make_shared<RationedMemory>();
    AddressTable table(memory);
    table.Insert("ann@example.org");
    table.Clear();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.Memory(), memory);
    EXPECT_TRUE(table.Insert("ann@example.org"));
}

}  // namespace
}  // namespace veilmark
