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
    std::size_t cursor = 0;
    for (;;) {
        const std::size_t at = detail::FindUnit<Unit>(data, cursor, size, Unit{'@'});
        if (at == size) {
            return replaced;
        }
        detail::Occurrence occurrence;
        if (finder.At(data, size, at, floor, true, occurrence) == detail::Finding::kFound) {
            detail::WriteMask(data + occurrence.begin, occurrence.mask,
                              occurrence.end - occurrence.begin);
            ++replaced;
            floor = cursor = occurrence.end;
        } else {
            cursor = at + 1;
        }
    }
}

template std::uint64_t ReplaceOccurrences<char>(std::span<char>, const AddressTable&);
template std::uint64_t ReplaceOccurrences<char16_t>(std::span<char16_t>, const AddressTable&);
template std::uint64_t ReplaceOccurrences<char32_t>(std::span<char32_t>, const AddressTable&);

}  // namespace veilmark
