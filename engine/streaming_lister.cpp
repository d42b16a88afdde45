#include "engine/streaming_lister.h"

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/token_scan.h"
#include "engine/detail/unit_classes.h"
#include "engine/scanner.h"

namespace veilmark {
namespace {

// A carried token that grew this long is given its memory back once it ends.
constexpr std::size_t kCarryCapacityKept = std::size_t{1} << 16;

// Adds the addresses of a chunk's complete tokens to the table, under the scanner's report.
template <CodeUnit Unit>
class TokenLister {
public:
    TokenLister(AddressTable& table, Reporter& reporter)
        : table_(&table.impl()), procedure_(origin::kScanner, reporter) {}

    // Every token of text; the text's last token must be complete.
    void ScanTokens(std::basic_string_view<Unit> text) {
        detail::ScanAddressTokens(text, [&](std::size_t begin, std::size_t end) {
            Accept(text.substr(begin, end - begin));
        });
    }

    // One whole token that holds an "@".
    void Candidate(std::basic_string_view<Unit> token) {
        if (!token.empty() && detail::Is(token.back(), U'.')) {
            token.remove_suffix(1);
        }
        if (IsValidEmail(token)) {
            Accept(token);
        }
    }

private:
    // The seen-set test and adding the address are one look-up; only adding can fail.
    void Accept(std::basic_string_view<Unit> address) {
        procedure_.Step(126, [&] { table_->Add(address, detail::FoldedHash(address)); });
    }

    AddressTable::Impl* table_;
    StepProcedure procedure_;
};

}  // namespace

template <CodeUnit Unit>
StreamingLister<Unit>::StreamingLister(AddressTable& table, Reporter& reporter)
    : table_(&table), reporter_(&reporter) {}

template <CodeUnit Unit>
void StreamingLister<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    TokenLister<Unit> lister(*table_, *reporter_);
    const std::size_t size = chunk.size();
    std::size_t begin = 0;
    if (inToken_) {
        const std::size_t end = detail::BoundaryAt(chunk.data(), 0, size);
        if (carryAlive_) {
            ExtendCarry(chunk.substr(0, end));
        }
        if (end == size) {
            return;
        }
        if (carryAlive_) {
            lister.Candidate(carry_);
        }
        EndCarry();
        begin = end;
    }
    // Tokens up to the chunk's last boundary are complete; the one after it may go on.
    std::size_t lastBoundary = size;
    while (lastBoundary > begin && !detail::IsBoundary(chunk[lastBoundary - 1])) {
        --lastBoundary;
    }
    lister.ScanTokens(chunk.substr(begin, lastBoundary - begin));
    if (lastBoundary < size) {
        StartCarry(chunk.substr(lastBoundary));
    }
}

template <CodeUnit Unit>
void StreamingLister<Unit>::Finish() {
    if (inToken_ && carryAlive_) {
        TokenLister<Unit>(*table_, *reporter_).Candidate(carry_);
    }
    EndCarry();
}

template <CodeUnit Unit>
void StreamingLister<Unit>::StartCarry(std::basic_string_view<Unit> part) {
    inToken_ = true;
    carryAlive_ = true;
    carryHasAt_ = false;
    carry_.clear();
    ExtendCarry(part);
}

template <CodeUnit Unit>
void StreamingLister<Unit>::ExtendCarry(std::basic_string_view<Unit> part) {
    // Only a token shaped like an address, with at most a final dot after it, can pass the
    // pattern; anything else is dropped at once instead of being carried to its end.
    std::size_t position = carry_.size();
    for (Unit unit : part) {
        bool fits;
        if (detail::Is(unit, U'@')) {
            fits = !carryHasAt_ && position > 0;
            carryHasAt_ = true;
        } else if (position == 0) {
            fits = detail::HasClass(unit, detail::kLocalFirst);
        } else if (!carryHasAt_) {
            fits = detail::HasClass(unit, detail::kLocalChar);
        } else {
            fits = detail::HasClass(unit, detail::kLabelChar) || detail::Is(unit, U'.');
        }
        if (!fits) {
            carryAlive_ = false;
            carry_.clear();
            return;
        }
        ++position;
    }
    carry_.append(part);
}

template <CodeUnit Unit>
void StreamingLister<Unit>::EndCarry() {
    inToken_ = false;
    carryAlive_ = false;
    carryHasAt_ = false;
    if (carry_.capacity() > kCarryCapacityKept) {
        std::basic_string<Unit>().swap(carry_);
    } else {
        carry_.clear();
    }
}

template class StreamingLister<char>;
template class StreamingLister<char16_t>;
template class StreamingLister<char32_t>;

}  // namespace veilmark
