#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace veilmark::detail {

// The lengths that the local parts, or the domains, of the listed addresses have. Short lengths,
// which nearly all are, are answered from tables; the rare long ones from a sorted list, so that
// one long address costs a few bytes here, not bytes in proportion to its length.
class LengthSet {
public:
    void Add(std::size_t length) {
        if (length < kShort) {
            if (has_.size() <= length) {
                const std::uint32_t longest = atMost_.empty() ? 0 : atMost_.back();
                has_.resize(length + 1, 0);
                atMost_.resize(length + 1, longest);
            }
            if (has_[length] == 0) {
                has_[length] = 1;
                for (std::size_t n = length; n < atMost_.size(); ++n) {
                    atMost_[n] = std::max(atMost_[n], static_cast<std::uint32_t>(length));
                }
            }
        } else {
            const auto place = std::lower_bound(long_.begin(), long_.end(), length);
            if (place == long_.end() || *place != length) {
                long_.insert(place, length);
            }
        }
    }

    bool Has(std::size_t length) const {
        if (length < kShort) {
            return length < has_.size() && has_[length] != 0;
        }
        return std::binary_search(long_.begin(), long_.end(), length);
    }

    // The longest length of at most n, or 0 when there is none.
    std::size_t LongestAtMost(std::size_t n) const {
        if (n >= kShort) {
            const auto above = std::upper_bound(long_.begin(), long_.end(), n);
            if (above != long_.begin()) {
                return *(above - 1);
            }
        }
        if (atMost_.empty()) {
            return 0;
        }
        return atMost_[std::min(n, atMost_.size() - 1)];
    }

private:
    static constexpr std::size_t kShort = 4096;

    std::vector<std::uint8_t> has_;      // [n]: some part has n units
    std::vector<std::uint32_t> atMost_;  // [n]: the longest part of at most n units
    std::vector<std::size_t> long_;      // lengths of kShort and more, sorted
};

}  // namespace veilmark::detail
