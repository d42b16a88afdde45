/*
 * Lists the new addresses of one whole text by running a StreamingLister over it as a single chunk
 * and then finishing it.
 */
#include "engine/scanner.h"

#include "engine/streaming_lister.h"

namespace veilmark {

template <CodeUnit Unit>
std::vector<std::string> ExtractEmailToArray(std::basic_string_view<Unit> text, AddressTable& seen,
                                             Reporter& reporter) {
    // The entries seen holds already come first in the table's listing, so erasing that many
    // leaves only this call's additions. For example, 3 held and 2 new give 5, of which the last 2
    // are returned.
    const std::size_t before = seen.size();
    StreamingLister<Unit> lister(seen, reporter);
    lister.Feed(text);
    // Finish lists the token that runs to the text's end, which Feed leaves carried.
    lister.Finish();
    std::vector<std::string> found = seen.Addresses();
    found.erase(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(before));
    return found;
}

template std::vector<std::string> ExtractEmailToArray<char>(std::string_view, AddressTable&,
                                                            Reporter&);
template std::vector<std::string> ExtractEmailToArray<char16_t>(std::u16string_view, AddressTable&,
                                                                Reporter&);
template std::vector<std::string> ExtractEmailToArray<char32_t>(std::u32string_view, AddressTable&,
                                                                Reporter&);

}  // namespace veilmark
