// Masking a whole text in two passes over its "@"s instead of listing first and replacing
// after. Where an "@" stands in a token that is an address, the occurrence to mask is that
// address, whole: no listed address holds a delimiter or a blanked character, so none reaches
// across the token's ends, and none is longer than the token allows. Such tokens are masked as
// the scanner meets them. Only the "@"s of tokens that are no address need the full search, and
// only once every address of the text is known: they are noted and searched in a second pass.
// Masks keep the classes the scanner tests, so a masked token still reads as an address.

#include <string>
#include <utility>
#include <vector>

#include "engine/address_table_impl.h"
#include "engine/fold_hash.h"
#include "engine/mask_text.h"
#include "engine/occurrence_finder.h"
#include "engine/token_scan.h"
#include "engine/write_mask.h"

namespace veilmark {
namespace detail {
namespace {

constexpr std::size_t kNotedTokens = std::size_t{1} << 18;
constexpr std::size_t kNowhere = ~std::size_t{0};

template <CodeUnit Unit>
class WholeTextMasker {
public:
    WholeTextMasker(std::span<Unit> text, MaskMode mode, Reporter& reporter,
                    std::size_t notedTokens)
        : data_(text.data()),
          size_(text.size()),
          mode_(mode),
          reporter_(&reporter),
          scanner_(origin::kScanner, reporter),
          notedTokens_(notedTokens) {}

    MaskCounts Run() {
        struct FirstPass {
            WholeTextMasker* masker;
            void Address(std::size_t begin, std::size_t end) { masker->MaskAddress(begin, end); }
            void NoAddress(std::size_t at, std::size_t end) { masker->Note(at, end); }
        } first{this};
        ScanAddressTokens(std::basic_string_view<Unit>(data_, size_), first);
        table_.Complete();
        if (table_.addresses.size() == 0) {
            return counts_;
        }

        OccurrenceFinder<Unit> finder(table_);
        for (const auto& [at, end] : noted_) {
            Search(finder, at, end);
        }
        if (rescanFrom_ != kNowhere) {
            struct SecondPass {
                WholeTextMasker* masker;
                OccurrenceFinder<Unit>* finder;
                std::size_t offset;
                void Address(std::size_t, std::size_t) {}
                void NoAddress(std::size_t at, std::size_t end) {
                    masker->Search(*finder, offset + at, offset + end);
                }
            } second{this, &finder, rescanFrom_};
            ScanAddressTokens(
                std::basic_string_view<Unit>(data_ + rescanFrom_, size_ - rescanFrom_), second);
        }
        counts_.addresses = table_.addresses.size();
        return counts_;
    }

private:
    void MaskAddress(std::size_t begin, std::size_t end) {
        const std::basic_string_view<Unit> address(data_ + begin, end - begin);
        const std::uint64_t hash = FoldedHash(address);
        const char* entry = table_.addresses.Find(address, hash);
        if (entry == nullptr) {
            // First met: the scanner lists it, spelled as here.
            std::string spelled(address.size(), '\0');
            for (std::size_t i = 0; i < address.size(); ++i) {
                spelled[i] = static_cast<char>(address[i]);
            }
            const std::string mask = AnonEmail(spelled, mode_, *reporter_);
            if (mask.size() != address.size() ||
                !scanner_.Step(126, [&] { table_.Add(address, hash, mask); })) {
                return;
            }
            entry = table_.addresses.Find(address, hash);
        }
        WriteMask(data_ + begin, FoldedKeySet::Read(entry).payload.data(), address.size());
        ++counts_.occurrences;
    }

    void Note(std::size_t at, std::size_t end) {
        if (rescanFrom_ != kNowhere) {
            return;
        }
        if (noted_.size() < notedTokens_) {
            noted_.emplace_back(at, end);
        } else {
            // The token before this one ended at a boundary: reading can start again there.
            rescanFrom_ = noted_.empty() ? 0 : noted_.back().second;
        }
    }

    // Every "@" of a token that is no address: the walks stop at its ends, since no listed
    // address holds a boundary unit.
    void Search(OccurrenceFinder<Unit>& finder, std::size_t at, std::size_t end) {
        std::size_t floor = 0;
        for (; at < end; at = FindUnit(data_, at + 1, end, Unit{'@'})) {
            Occurrence occurrence;
            if (finder.At(data_, size_, at, floor, true, occurrence) == Finding::kFound) {
                WriteMask(data_ + occurrence.begin, occurrence.mask,
                          occurrence.end - occurrence.begin);
                ++counts_.occurrences;
                floor = occurrence.end;
            }
        }
    }

    Unit* data_;
    std::size_t size_;
    MaskMode mode_;
    Reporter* reporter_;
    StepProcedure scanner_;
    AddressTable::Impl table_;
    std::vector<std::pair<std::size_t, std::size_t>> noted_;
    std::size_t notedTokens_;
    std::size_t rescanFrom_ = kNowhere;
    MaskCounts counts_;
};

}  // namespace

template <CodeUnit Unit>
MaskCounts MaskTextNoting(std::span<Unit> text, MaskMode mode, Reporter& reporter,
                          std::size_t notedTokens) {
    return WholeTextMasker<Unit>(text, mode, reporter, notedTokens).Run();
}

template MaskCounts MaskTextNoting<char>(std::span<char>, MaskMode, Reporter&, std::size_t);
template MaskCounts MaskTextNoting<char16_t>(std::span<char16_t>, MaskMode, Reporter&, std::size_t);
template MaskCounts MaskTextNoting<char32_t>(std::span<char32_t>, MaskMode, Reporter&, std::size_t);

}  // namespace detail

template <CodeUnit Unit>
MaskCounts MaskText(std::span<Unit> text, MaskMode mode, Reporter& reporter) {
    return detail::MaskTextNoting(text, mode, reporter, detail::kNotedTokens);
}

template MaskCounts MaskText<char>(std::span<char>, MaskMode, Reporter&);
template MaskCounts MaskText<char16_t>(std::span<char16_t>, MaskMode, Reporter&);
template MaskCounts MaskText<char32_t>(std::span<char32_t>, MaskMode, Reporter&);

}  // namespace veilmark
