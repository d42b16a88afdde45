#pragma once

#include <string>
#include <string_view>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/error_report.h"

namespace veilmark {

// First pass over a text that arrives in chunks: adds its addresses to the table in order of
// first appearance, each spelled as there, whatever the chunk edges. Addresses the table holds
// already (any letter case) are left as they are.
template <CodeUnit Unit>
class StreamingLister {
public:
    explicit StreamingLister(AddressTable& table, Reporter& reporter = DiscardReports());
    void Feed(std::basic_string_view<Unit> chunk);
    void Finish();

private:
    void StartCarry(std::basic_string_view<Unit> part);
    void ExtendCarry(std::basic_string_view<Unit> part);
    void EndCarry();

    AddressTable* table_;
    Reporter* reporter_;
    // The unfinished token at the end of the last chunk, kept only while it can still become an
    // address: units of a local part, one "@", units of a domain.
    std::basic_string<Unit> carry_;
    bool inToken_ = false;     // the last chunk ended inside a token
    bool carryAlive_ = false;  // carry_ holds that token whole
    bool carryHasAt_ = false;
};

}  // namespace veilmark
