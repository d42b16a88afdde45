#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/address_table.h"
#include "engine/code_units.h"
#include "engine/mask.h"
#include "engine/unit_source.h"

namespace veilmark::detail {
template <CodeUnit Unit>
struct LongMasking;
struct TextOccurrence;
enum class Finding;
}  // namespace veilmark::detail

namespace veilmark {

// Second pass over a text that arrives in chunks: replaces every occurrence (ASCII letter case
// ignored) of an address of the table by the mask of the address as listed. Where occurrences
// overlap, the one that starts first wins, and of those starting at the same unit the longest;
// chunk edges never change the result. Each call returns the units that can no longer change,
// valid until the next call. Between calls it holds back at most the longest listed local part
// plus the longest listed domain plus one unit (never twice the longest address), and during a
// call one chunk more. The table must not change while a masker uses it.
template <CodeUnit Unit>
class StreamingMasker {
public:
    StreamingMasker(const AddressTable& table, MaskMode mode);
    ~StreamingMasker();
    StreamingMasker(const StreamingMasker&) = delete;
    StreamingMasker& operator=(const StreamingMasker&) = delete;

    // Where the addresses that the table keeps by their place (see StreamingLister) are read
    // again: occurrences of those are decided and masked from the text read from source, ahead
    // of the units fed where need be (textStart: where the text's first unit stands there), so
    // that the masker holds back a number of units bounded by the addresses kept as text,
    // whatever the others' length. A table with such addresses needs it for a text that can
    // hold one of them. heldUnits: how many units it holds back at most for them before it
    // reads ahead (tests make it small, to read ahead often).
    void ReadAgainFrom(UnitSource<Unit> source, std::uint64_t textStart = 0,
                       std::size_t heldUnits = std::size_t{1} << 16);
    std::basic_string_view<Unit> Feed(std::basic_string_view<Unit> chunk);
    // The rest of the text. A Feed after it begins a new text, the buffer's memory kept; the
    // count goes on.
    std::basic_string_view<Unit> Finish();
    // Masks text's units [from, size) as a text of its own, in place, as Feed and Finish would
    // return them; the units before from are left as they are. What was fed before is dropped.
    // The text's memory passes through the masker: nothing is copied.
    void MaskInPlace(std::basic_string<Unit>& text, std::size_t from);
    std::uint64_t Occurrences() const { return occurrences_; }

private:
    void DropEmitted();
    std::basic_string_view<Unit> Advance(bool complete);
    // The same with addresses kept by their place in the table.
    std::basic_string_view<Unit> AdvanceLong(bool complete);
    void DecideLong(bool complete);
    detail::Finding DecideOne(std::size_t at, bool complete, detail::TextOccurrence& found);
    std::size_t SettledLong(bool complete) const;
    void ResolveAhead();
    void ApplyLong(const detail::TextOccurrence& found);
    void WritePendingMask();

    const AddressTable* table_;
    bool shortMask_;
    std::basic_string<Unit> buffer_;
    std::size_t emitted_ = 0;  // buffer_'s leading units handed out by the last call
    std::size_t floor_ = 0;    // the end of the last occurrence replaced, in buffer_
    std::size_t cursor_ = 0;   // every "@" before it in buffer_ is decided
    std::uint64_t occurrences_ = 0;
    std::uint64_t bufferStart_ = 0;  // the place in the text of buffer_[0]
    bool ended_ = false;             // Finish was the last call: a Feed begins a new text
    std::unique_ptr<detail::LongMasking<Unit>> long_;
};

}  // namespace veilmark
