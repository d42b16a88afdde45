#include "engine/streaming_lister.h"

#include <utility>

#include "engine/detail/address_table.h"
#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/detail/read_again.h"
#include "engine/detail/token_scan.h"
#include "engine/detail/unit_classes.h"
#include "engine/engine_origins.h"
#include "engine/scanner.h"

namespace veilmark {
namespace {

// A carried token that grew this long is given its memory back once it ends.
constexpr std::size_t kCarryCapacityKept = std::size_t{1} << 16;

// Where addresses too long to keep as text are listed by their place, and read again from.
template <CodeUnit Unit>
struct LongListing {
    std::uint64_t beyond;
    const UnitSource<Unit>* source;
    std::uint64_t textStart;
};

// Adds the addresses of a chunk's complete tokens to the table, under the scanner's report.
template <CodeUnit Unit>
class TokenLister {
public:
    TokenLister(AddressTable& table, Reporter& reporter, bool& refused,
                const LongListing<Unit>* placing)
        : table_(&table.impl()),
          procedure_(origin::kScanner, reporter),
          refused_(&refused),
          placing_(placing) {}

    // Every token of text, which stands at place in the text; its last token must be complete.
    void ScanTokens(std::basic_string_view<Unit> text, std::uint64_t place) {
        detail::ScanAddressTokens(text, [&](std::size_t begin, std::size_t end) {
            Accept(text.substr(begin, end - begin), place + begin);
        });
    }

    // One whole token that holds an "@", at place.
    void Candidate(std::basic_string_view<Unit> token, std::uint64_t place) {
        if (!token.empty() && detail::Is(token.back(), U'.')) {
            token.remove_suffix(1);
        }
        if (IsValidEmail(token)) {
            Accept(token, place);
        }
    }

    // An address kept by its place, compared with those listed by reading both again.
    void AcceptLong(const detail::LongAddress& address) {
        if (*refused_ || table_->longAddresses.AnyWith(address.digest, address.length,
                                                       [&](const detail::LongAddress& listed) {
                                                           return detail::SameFolded(
                                                               *placing_->source, listed.place,
                                                               address.place, address.length);
                                                       })) {
            return;
        }
        *refused_ = !procedure_.Step(126, [&] { table_->longAddresses.Add(address); });
    }

private:
    // The seen-set test and adding the address are one look-up; only adding can fail. Once the
    // table refused an address (memory or disk space ran out) the listing has failed, and one
    // report says why: the addresses after it are not tried, each to fail alike.
    void Accept(std::basic_string_view<Unit> address, std::uint64_t place) {
        if (*refused_) {
            return;
        }
        if (placing_ != nullptr && address.size() > placing_->beyond) [[unlikely]] {
            AcceptLong(LongAddressOf(address, placing_->textStart + place));
            return;
        }
        *refused_ =
            !procedure_.Step(126, [&] { table_->Add(address, detail::FoldedHash(address)); });
    }

    static detail::LongAddress LongAddressOf(std::basic_string_view<Unit> address,
                                             std::uint64_t place) {
        detail::PieceHasher digest;
        digest.Add(address.data(), address.size());
        std::size_t at = 0;
        while (!detail::Is(address[at], U'@')) {
            ++at;
        }
        std::size_t dot = at + 1;
        while (dot < address.size() && !detail::Is(address[dot], U'.')) {
            ++dot;
        }
        return {digest.Value(), place, address.size(), at, dot - at - 1};
    }

    AddressTable::Impl* table_;
    StepProcedure procedure_;
    bool* refused_;
    const LongListing<Unit>* placing_;
};

}  // namespace

template <CodeUnit Unit>
StreamingLister<Unit>::StreamingLister(AddressTable& table, Reporter& reporter)
    : table_(&table), reporter_(&reporter) {}

template <CodeUnit Unit>
void StreamingLister<Unit>::CarryAtMost(std::size_t units, UnitSource<Unit> source,
                                        std::uint64_t textStart) {
    carryLimit_ = units;
    source_ = std::move(source);
    textStart_ = textStart;
}

template <CodeUnit Unit>
void StreamingLister<Unit>::KeepByPlaceBeyond(std::size_t units) {
    longBeyond_ = std::max(units, carryLimit_);
}

template <CodeUnit Unit>
void StreamingLister<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    const LongListing<Unit> placing{longBeyond_, &source_, textStart_};
    TokenLister<Unit> lister(*table_, *reporter_, refused_, KeepsByPlace() ? &placing : nullptr);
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
    lister.ScanTokens(chunk.substr(begin, lastBoundary - begin), fed_ + begin);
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
            carryLocal_ = carryLength_;
        } else if (carryLength_ == 0) {
            fits = detail::HasClass(unit, detail::kLocalFirst);
        } else if (!carryHasAt_) {
            fits = detail::HasClass(unit, detail::kLocalChar);
        } else if (detail::Is(unit, U'.')) {
            fits = true;
            if (shape_.dots == 0) {
                carryFirstLabel_ = shape_.label;
            }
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
    const LongListing<Unit> placing{longBeyond_, &source_, textStart_};
    TokenLister<Unit> lister(*table_, *reporter_, refused_, KeepsByPlace() ? &placing : nullptr);
    if (carryKept_) {
        lister.Candidate(carry_, carryStart_);
    } else if (CarryIsAddress()) {
        const std::uint64_t length = carryLength_ - (detail::Is(lastUnit_, U'.') ? 1 : 0);
        if (length > longBeyond_) {
            lister.AcceptLong(ReadLong(length));
            return;
        }
        std::basic_string<Unit> token(static_cast<std::size_t>(carryLength_), Unit{});
        detail::ReadExactly(source_, textStart_ + carryStart_, token.data(), token.size());
        if (detail::FoldedHash(std::basic_string_view<Unit>(token)) != digest_.Value()) {
            throw TextChanged();
        }
        lister.Candidate(token, carryStart_);
    }
}

// The carried token read again a piece at a time: checked against what was fed, and digested
// less its final dot.
template <CodeUnit Unit>
detail::LongAddress StreamingLister<Unit>::ReadLong(std::uint64_t length) {
    detail::FoldedHasher check;
    detail::PieceHasher digest;
    const std::uint64_t place = textStart_ + carryStart_;
    piece_.resize(detail::kPieceUnits);
    for (std::uint64_t done = 0; done < carryLength_;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(piece_.size(), carryLength_ - done));
        detail::ReadExactly(source_, place + done, piece_.data(), count);
        check.Add(std::basic_string_view<Unit>(piece_.data(), count));
        const auto digested = static_cast<std::size_t>(
            std::min<std::uint64_t>(count, length - std::min(length, done)));
        digest.Add(piece_.data(), digested);
        done += count;
    }
    if (check.Value() != digest_.Value()) {
        throw TextChanged();
    }
    return {digest.Value(), place, length, carryLocal_, carryFirstLabel_};
}

template <CodeUnit Unit>
void StreamingLister<Unit>::EndCarry() {
    inToken_ = false;
    carryAlive_ = false;
    carryHasAt_ = false;
    carryKept_ = false;
    std::basic_string<Unit>().swap(piece_);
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
