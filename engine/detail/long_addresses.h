#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace veilmark::detail {

// An address too long to keep as text: its RollingHash, letter case ignored, and where its
// first spelling stands in the text, which is read again wherever its units are needed. So an
// address costs the same few bytes here whatever its length.
struct LongAddress {
    std::uint64_t digest = 0;
    std::uint64_t place = 0;  // of its first spelling's first unit
    std::uint64_t length = 0;
    std::uint64_t localLength = 0;  // units before the "@"
    std::uint64_t firstLabel = 0;   // units of the domain's first label
};

// The addresses of a table kept by their place, in order of listing; found by digest and length.
class LongAddresses {
public:
    // Calls visit(entry) for each entry of that digest and length until it returns true; true
    // then.
    template <class Visit>
    bool AnyWith(std::uint64_t digest, std::uint64_t length, Visit&& visit) const {
        const auto [first, last] = byDigest_.equal_range(digest);
        for (auto it = first; it != last; ++it) {
            const LongAddress& entry = entries_[it->second];
            if (entry.length == length && visit(entry)) {
                return true;
            }
        }
        return false;
    }

    void Add(const LongAddress& entry) {
        entries_.reserve(entries_.size() + 1);
        byDigest_.emplace(entry.digest, entries_.size());
        entries_.push_back(entry);
        const std::uint64_t domain = entry.length - entry.localLength - 1;
        AddLength(localLengths_, entry.localLength);
        AddLength(domainLengths_, domain);
        longestLocal_ = std::max(longestLocal_, entry.localLength);
        longestDomain_ = std::max(longestDomain_, domain);
        longest_ = std::max(longest_, entry.length);
        shortest_ = std::min(shortest_, entry.length);
    }

    const std::vector<LongAddress>& Entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The lengths of their local parts, resp. domains, each once, growing.
    const std::vector<std::uint64_t>& LocalLengths() const { return localLengths_; }
    const std::vector<std::uint64_t>& DomainLengths() const { return domainLengths_; }
    std::uint64_t LongestLocal() const { return longestLocal_; }
    std::uint64_t LongestDomain() const { return longestDomain_; }
    std::uint64_t Longest() const { return longest_; }
    std::uint64_t Shortest() const { return shortest_; }

private:
    static void AddLength(std::vector<std::uint64_t>& lengths, std::uint64_t length) {
        const auto place = std::lower_bound(lengths.begin(), lengths.end(), length);
        if (place == lengths.end() || *place != length) {
            lengths.insert(place, length);
        }
    }

    std::vector<LongAddress> entries_;
    std::unordered_multimap<std::uint64_t, std::size_t> byDigest_;
    std::vector<std::uint64_t> localLengths_;
    std::vector<std::uint64_t> domainLengths_;
    std::uint64_t longestLocal_ = 0;
    std::uint64_t longestDomain_ = 0;
    std::uint64_t longest_ = 0;
    std::uint64_t shortest_ = ~std::uint64_t{0};
};

}  // namespace veilmark::detail
