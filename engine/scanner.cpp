#include "engine/scanner.h"

#include "engine/address_lister.h"
#include "engine/char_class.h"

namespace veilmark {

bool SeenAddresses::Insert(std::string_view address) {
    return InsertUnits(address);
}

bool SeenAddresses::Contains(std::string_view address) const {
    return keys_.Find(address, detail::FoldedHash(address)) != nullptr;
}

template <CodeUnit Unit>
void BlankPunctuation(std::span<Unit> text) {
    for (Unit& unit : text) {
        if (detail::HasClass(unit, detail::kBlanked)) {
            unit = Unit{' '};
        }
    }
}

template <CodeUnit Unit>
std::vector<std::basic_string_view<Unit>> SplitCandidates(std::basic_string_view<Unit> text) {
    std::vector<std::basic_string_view<Unit>> candidates;
    std::size_t begin = 0;
    bool hasAt = false;
    bool hasDot = false;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || detail::HasClass(text[i], detail::kDelimiter)) {
            if (hasAt && hasDot) {
                candidates.push_back(text.substr(begin, i - begin));
            }
            begin = i + 1;
            hasAt = hasDot = false;
        } else if (detail::Is(text[i], U'@')) {
            hasAt = true;
        } else if (detail::Is(text[i], U'.')) {
            hasDot = true;
        }
    }
    return candidates;
}

template <CodeUnit Unit>
std::vector<std::string> ExtractEmailToArray(std::basic_string_view<Unit> text, SeenAddresses& seen,
                                             Reporter& reporter) {
    std::vector<std::string> found;
    detail::AddressLister<Unit>(seen, found, reporter).ScanTokens(text);
    return found;
}

#define VEILMARK_INSTANTIATE(Unit)                                                            \
    template void BlankPunctuation<Unit>(std::span<Unit>);                                    \
    template std::vector<std::basic_string_view<Unit>> SplitCandidates<Unit>(                 \
        std::basic_string_view<Unit>);                                                        \
    template std::vector<std::string> ExtractEmailToArray<Unit>(std::basic_string_view<Unit>, \
                                                                SeenAddresses&, Reporter&);
VEILMARK_INSTANTIATE(char)
VEILMARK_INSTANTIATE(char16_t)
VEILMARK_INSTANTIATE(char32_t)
#undef VEILMARK_INSTANTIATE

}  // namespace veilmark
