#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/detail/fold_hash.h"
#include "engine/error_report.h"
#include "engine/unit_source.h"

namespace veilmark {
namespace detail {
struct LongAddress;
}  // namespace detail

// First pass over a text that arrives in chunks: adds its addresses to the table in order of
// first appearance, each spelled as there, whatever the chunk edges. Addresses the table holds
// already (any letter case) are left as they are.
template <CodeUnit Unit>
class StreamingLister {
public:
    explicit StreamingLister(AddressTable& table, Reporter& reporter = DiscardReports());

    // Keeps at most units of an unfinished token across chunks: a longer token is followed by
    // its place, shape and digest only, and read again from source when it ends as an address
    // (textStart: where the text's first unit stands in what source reads; the text fed so far
    // is read at later places each time); Feed and Finish throw TextChanged when what comes back
    // is not what was fed. Without this, a token is kept whole for as long as it can still
    // become an address.
    void CarryAtMost(std::size_t units, UnitSource<Unit> source, std::uint64_t textStart = 0);
    // An address of more than units units (at least the carry's limit) goes into the table by
    // its digest and place alone (LongAddresses), and is compared with those there by reading
    // both again from source: its length then costs no memory. A masker of the table reads it
    // from the same source.
    void KeepByPlaceBeyond(std::size_t units);

    void Feed(std::basic_string_view<Unit> chunk);
    void Finish();

    // The units held for an unfinished token.
    std::size_t CarriedUnits() const { return carry_.capacity(); }

private:
    // The domain of a carried token so far, enough to tell whether it ends as an address.
    struct DomainShape {
        std::uint64_t dots = 0;
        std::uint64_t label = 0;  // units of the label going on
        bool emptyLabel = false;  // a label ended with no units
        bool letters = true;      // the label going on is letters only
    };

    void StartCarry(std::basic_string_view<Unit> part, std::uint64_t offset);
    void ExtendCarry(std::basic_string_view<Unit> part);
    bool CarryIsAddress() const;
    void ListCarry();
    detail::LongAddress ReadLong(std::uint64_t length);
    bool KeepsByPlace() const { return longBeyond_ != ~std::uint64_t{0}; }
    void EndCarry();

    AddressTable* table_;
    Reporter* reporter_;
    std::size_t carryLimit_ = ~std::size_t{0};
    std::uint64_t longBeyond_ = ~std::uint64_t{0};
    UnitSource<Unit> source_;
    std::uint64_t textStart_ = 0;
    std::basic_string<Unit> piece_;  // a long token read again, a piece at a time
    std::uint64_t fed_ = 0;          // units fed before the current chunk
    // The unfinished token at the end of the last chunk, followed only while it can still become
    // an address: units of a local part, one "@", units of a domain.
    std::basic_string<Unit> carry_;
    std::uint64_t carryStart_ = 0;   // its offset in the text
    std::uint64_t carryLength_ = 0;  // its units so far
    bool carryKept_ = false;         // carry_ holds them all
    detail::FoldedHasher digest_;    // of them all, once they are not kept
    bool inToken_ = false;           // the last chunk ended inside a token
    bool carryAlive_ = false;        // that token can still become an address
    bool carryHasAt_ = false;
    std::uint64_t carryLocal_ = 0;       // units before the "@"
    std::uint64_t carryFirstLabel_ = 0;  // units of the domain's first label, once it ended
    Unit lastUnit_{};
    DomainShape shape_;
    DomainShape beforeLastDot_;  // the shape without the last dot, which may end a sentence
    bool refused_ = false;       // the table refused an address; nothing more is added
};

}  // namespace veilmark
