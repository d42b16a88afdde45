/*
 * Masks, in place, each occurrence of the table's addresses in one text held whole in memory, and
 * returns how many it masked. The finder visits every "@" in turn. One decided as found is masked
 * at once and raises the floor to its end, so the next occurrence may not overlap it.
 */
#include "engine/address_table_impl.h"
#include "engine/find_unit.h"
#include "engine/occurrence_finder.h"
#include "engine/text_masker.h"
#include "engine/write_mask.h"

namespace veilmark {

template <CodeUnit Unit>
std::uint64_t ReplaceOccurrences(std::span<Unit> text, const AddressTable& table) {
    if (table.empty()) {
        return 0;
    }
    const AddressTable::Impl& impl = table.impl();
    detail::OccurrenceFinder<Unit> finder(impl);
    Unit* data = text.data();
    const std::size_t size = text.size();
    std::uint64_t replaced = 0;
    std::size_t floor = 0;  // occurrences may not start before the end of the last one
    finder.ForEachAt(data, size, 0, size, [&](std::size_t at) {
        detail::Occurrence occurrence;
        // Passing true treats the text as complete, so no finding waits for more units.
        if (finder.At(data, size, at, floor, true, occurrence) == detail::Finding::kFound) {
            finder.Mask(data, occurrence);
            ++replaced;
            floor = occurrence.end;
        }
        return true;
    });
    return replaced;
}

template std::uint64_t ReplaceOccurrences<char>(std::span<char>, const AddressTable&);
template std::uint64_t ReplaceOccurrences<char16_t>(std::span<char16_t>, const AddressTable&);
template std::uint64_t ReplaceOccurrences<char32_t>(std::span<char32_t>, const AddressTable&);

}  // namespace veilmark
