#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/error_report.h"

namespace veilmark {

// The listing pass over one block of a text that is listed in blocks side by side: the block's
// addresses, each once (ASCII letter case ignored) as first spelled in it, in order of first
// appearance. Added to the text's table block after block, in the text's order, they leave the
// table exactly as one StreamingLister over the whole text would, while the table sees each
// address only once per block. A block must begin at the text's start or just after a safe cut
// (see SafeCutEnd), and end at the text's end or just after one.
template <CodeUnit Unit>
class BlockLister {
public:
    // Lists block, forgetting the block listed before. Throws std::bad_alloc.
    void List(std::basic_string_view<Unit> block);
    // Leaves out the addresses that table holds already (any letter case), which adding them
    // would leave as they are: a table that many blocks were added to already gets only the few
    // addresses new to it. The table must not change meanwhile; others may look it up too.
    void LeaveOutListed(const AddressTable& table);
    // Adds the addresses found to table, in order, under the scanner's report; block must still
    // hold what List read. False once the table refused one (memory or disk space ran out): that
    // one is reported, and the rest are not tried.
    bool AddTo(AddressTable& table, Reporter& reporter) const;
    std::size_t size() const { return found_.size(); }

private:
    struct Found {
        std::size_t begin;
        std::size_t length;
        std::uint64_t hash;
    };

    bool Seen(std::size_t begin, std::size_t length, std::uint64_t hash) const;
    void Grow();

    std::basic_string_view<Unit> block_;
    std::vector<Found> found_;
    // Open addressing over found_: each slot holds an index into it plus one, 0 when empty.
    std::vector<std::uint32_t> slots_;
};

}  // namespace veilmark
