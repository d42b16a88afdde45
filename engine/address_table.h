#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table_memory.h"

namespace veilmark {

// The addresses listed from a text, letter case ignored, each kept once as first spelled: the
// seen-address set of the listing pass and the look-up of the masking pass in one. A
// StreamingLister adds to it; a StreamingMasker finds their occurrences with it. Masks are made
// from the spellings as they are written, so one table serves either mask.
class AddressTable {
public:
    // A table whose arrays come from DefaultTableMemory().
    AddressTable();
    explicit AddressTable(std::shared_ptr<TableMemory> memory);
    // The entries that the address pattern accepts, in order; of entries equal but for letter
    // case, the first counts.
    explicit AddressTable(const std::vector<std::string>& addresses);
    ~AddressTable();
    AddressTable(AddressTable&&) noexcept;
    AddressTable& operator=(AddressTable&&) noexcept;

    // Adds an address that the pattern accepts; true when it was not there (any letter case).
    bool Insert(std::string_view address);
    bool Contains(std::string_view address) const;
    // The addresses in order of listing, spelled as listed; those listed by their place in the
    // text (too long to keep) are counted by size() but not spelled here.
    std::vector<std::string> Addresses() const;
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // The longest listed address, in units; an occurrence never spans more.
    std::size_t LongestAddress() const;
    // Empties the table and gives its memory back; it keeps its TableMemory.
    void Clear();
    // Where the table keeps its arrays: tables built to be merged into this one may share it.
    std::shared_ptr<TableMemory> Memory() const;

    struct Impl;
    Impl& impl() { return *impl_; }
    const Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace veilmark
