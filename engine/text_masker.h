#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_units.h"
#include "engine/mask.h"
#include "engine/scanner.h"

namespace veilmark {

// The listed addresses of a text and their masks (AnonEmail's), ready for replacement. Entries the
// address pattern rejects are left out; of entries equal but for letter case, the first counts.
class AddressTable {
public:
    AddressTable(const std::vector<std::string>& addresses, MaskMode mode,
                 Reporter& reporter = DiscardReports());
    ~AddressTable();
    AddressTable(AddressTable&&) noexcept;
    AddressTable& operator=(AddressTable&&) noexcept;

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The longest listed address, in units; an occurrence never spans more.
    std::size_t LongestAddress() const;

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Replaces, in place, every occurrence (ASCII letter case ignored) of a listed address by the mask
// of that address as listed. Overlapping occurrences: the one that starts first wins, and of those
// starting at the same unit the longest. Returns the number of occurrences replaced.
template <CodeUnit Unit>
std::uint64_t ReplaceOccurrences(std::span<Unit> text, const AddressTable& table);

struct MaskCounts {
    std::uint64_t occurrences = 0;  // occurrences replaced
    std::size_t addresses = 0;      // distinct addresses listed
};

// Lists the addresses of the whole text and masks every occurrence, in place.
template <CodeUnit Unit>
MaskCounts MaskText(std::span<Unit> text, MaskMode mode, Reporter& reporter = DiscardReports());

// First pass over a text that arrives in chunks: lists its addresses exactly as
// ExtractEmailToArray would over the whole text at once, whatever the chunk edges.
template <CodeUnit Unit>
class StreamingLister {
public:
    StreamingLister(SeenAddresses& seen, std::vector<std::string>& found,
                    Reporter& reporter = DiscardReports());
    void Feed(std::basic_string_view<Unit> chunk);
    void Finish();

private:
    void StartCarry(std::basic_string_view<Unit> part);
    void ExtendCarry(std::basic_string_view<Unit> part);
    void EndCarry();

    SeenAddresses* seen_;
    std::vector<std::string>* found_;
    Reporter* reporter_;
    // The unfinished token at the end of the last chunk, kept only while it can still become an
    // address: units of a local part, one "@", units of a domain.
    std::basic_string<Unit> carry_;
    bool inToken_ = false;     // the last chunk ended inside a token
    bool carryAlive_ = false;  // carry_ holds that token whole
    bool carryHasAt_ = false;
};

// Second pass: masks a text that arrives in chunks exactly as ReplaceOccurrences would over the
// whole text at once. Each call returns the units that can no longer change, valid until the
// next call. Between calls it holds back at most the longest listed local part plus the longest
// listed domain plus one unit (never twice the longest address), and during a call one chunk more.
template <CodeUnit Unit>
class StreamingMasker {
public:
    explicit StreamingMasker(const AddressTable& table);
    std::basic_string_view<Unit> Feed(std::basic_string_view<Unit> chunk);
    std::basic_string_view<Unit> Finish();
    std::uint64_t Occurrences() const { return occurrences_; }

private:
    void DropEmitted();
    std::basic_string_view<Unit> Advance(bool complete);

    const AddressTable* table_;
    std::basic_string<Unit> buffer_;
    std::size_t emitted_ = 0;  // buffer_'s leading units handed out by the last call
    std::size_t floor_ = 0;    // the end of the last occurrence replaced, in buffer_
    std::size_t cursor_ = 0;   // every "@" before it in buffer_ is decided
    std::uint64_t occurrences_ = 0;
};

}  // namespace veilmark
