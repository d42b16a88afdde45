#include "engine/streaming_lister.h"

#include <utility>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/token_scan.h"
#include "engine/detail/unit_classes.h"
#include "engine/engine_origins.h"
#include "engine/scanner.h"

namespace veilmark {
namespace {

// A carried token that grew this long is given its memory back once it ends.
constexpr std::size_t kCarryCapacityKept = std::size_t{1} << 16;

// Adds the addresses of a chunk's complete tokens to the table, under the scanner's report.
template <CodeUnit Unit>
class TokenLister {
public:
    TokenLister(AddressTable& table, Reporter& reporter, bool& refused)
        : table_(&table.impl()), procedure_(origin::kScanner, reporter), refused_(&refused) {}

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
    // The seen-set test and adding the address are one look-up; only adding can fail. Once the
    // table refused an address (memory or disk space ran out) the listing has failed, and one
    // report says why: the addresses after it are not tried, each to fail alike.
    void Accept(std::basic_string_view<Unit> address) {
        if (*refused_) {
            return;
        }
        *refused_ =
            !procedure_.Step(126, [&] { table_->Add(address, detail::FoldedHash(address)); });
    }

    AddressTable::Impl* table_;
    StepProcedure procedure_;
    bool* refused_;
};

}  // namespace

template <CodeUnit Unit>
StreamingLister<Unit>::StreamingLister(AddressTable& table, Reporter& reporter)
    : table_(&table), reporter_(&reporter) {}

template <CodeUnit Unit>
void StreamingLister<Unit>::CarryAtMost(std::size_t units, UnitSource source) {
    carryLimit_ = units;
    source_ = std::move(source);
}

template <CodeUnit Unit>
void StreamingLister<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    TokenLister<Unit> lister(*table_, *reporter_, refused_);
    const std::size_t size = chunk.size();
    std::size_t begin = 0;
    if (inToken_) {
        const std::size_t end = detail::BoundaryAt(chunk.data(), 0, size);
        if (carryAlive_) {
            ExtendCarry(chunk.substr(0, end));
        }
        if (end == size) {
            fed_ += size;
            return;
        }
        ListCarry();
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
        StartCarry(chunk.substr(lastBoundary), fed_ + lastBoundary);
    }
    fed_ += size;
}

template <CodeUnit Unit>
void StreamingLister<Unit>::Finish() {
    ListCarry();
    EndCarry();
}

template <CodeUnit Unit>
void StreamingLister<Unit>::StartCarry(std::basic_string_view<Unit> part, std::uint64_t offset) {
    inToken_ = true;
    carryAlive_ = true;
    carryHasAt_ = false;
    carryKept_ = true;
    carryStart_ = offset;
    carryLength_ = 0;
    shape_ = beforeLastDot_ = DomainShape{};
    carry_.clear();
    ExtendCarry(part);
}

template <CodeUnit Unit>
void StreamingLister<Unit>::ExtendCarry(std::basic_string_view<Unit> part) {
    // Only a token shaped like an address, with at most a final dot after it, can pass the
    // pattern; anything else is dropped at once instead of being carried to its end.
    for (Unit unit : part) {
        bool fits;
        if (detail::Is(unit, U'@')) {
            fits = !carryHasAt_ && carryLength_ > 0;
            carryHasAt_ = true;
        } else if (carryLength_ == 0) {
            fits = detail::HasClass(unit, detail::kLocalFirst);
        } else if (!carryHasAt_) {
            fits = detail::HasClass(unit, detail::kLocalChar);
        } else if (detail::Is(unit, U'.')) {
            fits = true;
            beforeLastDot_ = shape_;
            shape_.emptyLabel = shape_.emptyLabel || shape_.label == 0;
            ++shape_.dots;
            shape_.label = 0;
            shape_.letters = true;
        } else {
            fits = detail::HasClass(unit, detail::kLabelChar);
            ++shape_.label;
            shape_.letters = shape_.letters && detail::HasClass(unit, detail::kLetter);
        }
        if (!fits) {
            carryAlive_ = false;
            carryKept_ = false;
            carry_.clear();
            return;
        }
        ++carryLength_;
        lastUnit_ = unit;
    }
    if (carryKept_ && source_ && carry_.size() + part.size() > carryLimit_) {
        carryKept_ = false;
        digest_ = detail::FoldedHasher();
        digest_.Add(std::basic_string_view<Unit>(carry_));
        std::basic_string<Unit>().swap(carry_);
    }
    if (carryKept_) {
        carry_.append(part);
    } else {
        digest_.Add(part);
    }
}

// What the pattern asks of a domain, less one final dot: labels of one unit or more, at least
// two, the last of two letters or more.
template <CodeUnit Unit>
bool StreamingLister<Unit>::CarryIsAddress() const {
    if (!carryAlive_ || !carryHasAt_) {
        return false;
    }
    const DomainShape& shape = detail::Is(lastUnit_, U'.') ? beforeLastDot_ : shape_;
    return !shape.emptyLabel && shape.dots > 0 && shape.label >= 2 && shape.letters;
}

template <CodeUnit Unit>
void StreamingLister<Unit>::ListCarry() {
    if (!inToken_ || !carryAlive_) {
        return;
    }
    TokenLister<Unit> lister(*table_, *reporter_, refused_);
    if (carryKept_) {
        lister.Candidate(carry_);
    } else if (CarryIsAddress()) {
        const std::basic_string<Unit> token =
            source_(carryStart_, static_cast<std::size_t>(carryLength_));
        if (token.size() != carryLength_ ||
            detail::FoldedHash(std::basic_string_view<Unit>(token)) != digest_.Value()) {
            throw TextChanged();
        }
        lister.Candidate(token);
    }
}

template <CodeUnit Unit>
void StreamingLister<Unit>::EndCarry() {
    inToken_ = false;
    carryAlive_ = false;
    carryHasAt_ = false;
    carryKept_ = false;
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
