// Masking a whole text in two passes over its "@"s instead of listing first and replacing
// after. Where an "@" stands in a token that is an address, the occurrence to mask is that
// address, whole: no listed address holds a delimiter or a blanked character, so none reaches
// across the token's ends, and none is longer than the token allows. Such tokens are masked as
// the scanner meets them. So are tokens that fail only on their dots or their last label, when
// the longest address they could hold is known already: nothing can start earlier or be longer.
// The "@"s of the other tokens need the full search, and only once every address of the text is
// known: they are marked, and searched in a second pass.

#include <array>
#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "engine/address_table_impl.h"
#include "engine/fold_hash.h"
#include "engine/occurrence_finder.h"
#include "engine/token_scan.h"
#include "engine/unit_classes.h"
#include "engine/write_mask.h"

namespace veilmark {
namespace detail {
namespace {

template <CodeUnit Unit>
class WholeTextMasker {
public:
    WholeTextMasker(std::span<Unit> text, MaskMode mode, Reporter& reporter)
        : data_(text.data()), size_(text.size()), scanner_(origin::kScanner, reporter) {
        table_.shortMask = mode == MaskMode::ShortMask;
    }

    MaskCounts Run() {
        struct FirstPass {
            WholeTextMasker* masker;
            void Address(std::size_t begin, std::size_t end) {
                masker->Queue(begin, end, kNoStart);
            }
            void NoAddress(std::size_t at, std::size_t end, std::size_t whole) {
                masker->NoAddress(at, end, whole);
            }
        } first{this};
        ScanAddressTokens(std::basic_string_view<Unit>(data_, size_), first);
        Flush();
        counts_.addresses = table_.addresses.size();
        if (!marked_.empty() && table_.addresses.size() != 0) {
            table_.Complete();
            SecondPass();
        }
        return counts_;
    }

private:
    // Addresses wait in a short queue: the slot of each one's look-up is fetched from memory when
    // it joins, the entry the slot points to halfway through, and the look-up is done when it
    // leaves, so that the memory waits of several look-ups overlap. A text with many distinct
    // addresses spends most of its time in these waits.
    struct Queued {
        std::size_t begin;
        std::size_t end;
        std::uint64_t hash;
        std::size_t at;  // for a token that is no address; kNoStart for an address
    };
    static constexpr std::size_t kQueue = 32;
    static constexpr std::size_t kHalfway = kQueue / 2;

    void NoAddress(std::size_t at, std::size_t end, std::size_t whole) {
        std::size_t domainEnd = end;
        while (domainEnd > at + 1 && Is(data_[domainEnd - 1], U'.')) {
            --domainEnd;
        }
        if (whole != kNoStart && domainEnd > at + 1) {
            Queue(whole, domainEnd, at);
        } else {
            Mark(at);
            if (end - at > kLongToken) {
                longTokens_.emplace_back(at, end);
            }
        }
    }

    void Queue(std::size_t begin, std::size_t end, std::size_t at) {
        const std::uint64_t hash =
            FoldedHash(std::basic_string_view<Unit>(data_ + begin, end - begin));
        table_.addresses.PrefetchSlot(hash);
        if (queued_ >= kHalfway) {
            table_.addresses.PrefetchEntry(queue_[(queued_ - kHalfway) % kQueue].hash);
        }
        if (queued_ >= kQueue) {
            Leave(queue_[queued_ % kQueue]);
        }
        queue_[queued_ % kQueue] = {begin, end, hash, at};
        ++queued_;
    }

    void Flush() {
        for (std::size_t i = queued_ > kQueue ? queued_ - kQueue : 0; i < queued_; ++i) {
            Leave(queue_[i % kQueue]);
        }
        queued_ = 0;
    }

    void Leave(const Queued& queued) {
        const std::basic_string_view<Unit> address(data_ + queued.begin, queued.end - queued.begin);
        const char* entry = table_.addresses.Find(address, queued.hash);
        if (entry == nullptr) {
            if (queued.at != kNoStart) {
                Mark(queued.at);  // it may be listed further on, or a shorter one may be
                return;
            }
            // First met: the scanner lists it, spelled as here.
            if (!scanner_.Step(126, [&] { table_.Add(address, queued.hash); })) {
                return;
            }
            entry = table_.addresses.Find(address, queued.hash);
        }
        CopyMask(data_ + queued.begin, FoldedKeySet::Companion(entry), address.size());
        ++counts_.occurrences;
    }

    // One bit per unit, set at the first "@" of each token left to the second pass.
    void Mark(std::size_t at) {
        if (marked_.empty()) {
            marked_.resize(size_ / 64 + 1);
        }
        marked_[at / 64] |= std::uint64_t{1} << (at % 64);
    }

    void SecondPass() {
        OccurrenceFinder<Unit> finder(table_);
        std::size_t nextLong = 0;
        for (std::size_t word = 0; word < marked_.size(); ++word) {
            for (std::uint64_t bits = marked_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                while (nextLong < longTokens_.size() && longTokens_[nextLong].first < at) {
                    ++nextLong;
                }
                const bool known =
                    nextLong < longTokens_.size() && longTokens_[nextLong].first == at;
                Search(finder, at,
                       known ? longTokens_[nextLong].second : BoundaryAt(data_, at + 1, size_));
            }
        }
    }

    // Every "@" of a token that is no address: the walks stop at its ends, since no listed
    // address holds a boundary unit.
    void Search(OccurrenceFinder<Unit>& finder, std::size_t at, std::size_t end) {
        std::size_t floor = 0;
        finder.ForEachAt(data_, size_, at, end, [&](std::size_t candidate) {
            Occurrence occurrence;
            if (finder.At(data_, size_, candidate, floor, true, occurrence) == Finding::kFound) {
                finder.Mask(data_, occurrence);
                ++counts_.occurrences;
                floor = occurrence.end;
            }
            return true;
        });
    }

    Unit* data_;
    std::size_t size_;
    StepProcedure scanner_;
    AddressTable::Impl table_;
    std::vector<std::uint64_t> marked_;
    // Where long marked tokens end, so that the second pass need not read them twice; few, since
    // each is long.
    static constexpr std::size_t kLongToken = 256;
    std::vector<std::pair<std::size_t, std::size_t>> longTokens_;
    MaskCounts counts_;
    std::array<Queued, kQueue> queue_{};
    std::size_t queued_ = 0;  // addresses that joined the queue so far
};

}  // namespace
}  // namespace detail

template <CodeUnit Unit>
MaskCounts MaskText(std::span<Unit> text, MaskMode mode, Reporter& reporter) {
    return detail::WholeTextMasker<Unit>(text, mode, reporter).Run();
}

template MaskCounts MaskText<char>(std::span<char>, MaskMode, Reporter&);
template MaskCounts MaskText<char16_t>(std::span<char16_t>, MaskMode, Reporter&);
template MaskCounts MaskText<char32_t>(std::span<char32_t>, MaskMode, Reporter&);

}  // namespace veilmark
