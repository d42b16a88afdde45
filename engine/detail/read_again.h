#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/detail/char_class.h"
#include "engine/detail/fold_hash.h"
#include "engine/unit_source.h"

namespace veilmark::detail {

// Units read again at a time: long texts are never read again whole.
inline constexpr std::size_t kPieceUnits = std::size_t{1} << 14;

// Reads exactly count units at offset; a text that ends before them has changed.
template <CodeUnit Unit>
void ReadExactly(const UnitSource<Unit>& source, std::uint64_t offset, Unit* units,
                 std::size_t count) {
    if (source(offset, units, count) != count) {
        throw TextChanged();
    }
}

// Whether the length units at first and at second are the same, letter case ignored.
template <CodeUnit Unit>
bool SameFolded(const UnitSource<Unit>& source, std::uint64_t first, std::uint64_t second,
                std::uint64_t length) {
    if (first == second) {
        return true;
    }
    std::array<Unit, 4096> one;
    std::array<Unit, 4096> other;
    for (std::uint64_t done = 0; done < length;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(one.size(), length - done));
        ReadExactly(source, first + done, one.data(), count);
        ReadExactly(source, second + done, other.data(), count);
        for (std::size_t i = 0; i < count; ++i) {
            if (FoldedValue(one[i]) != FoldedValue(other[i])) {
                return false;
            }
        }
        done += count;
    }
    return true;
}

// RollingHash of a text that arrives in pieces, eight units to a step of its chain of
// multiplications, whose waits would otherwise cost the most on long texts.
class PieceHasher {
public:
    PieceHasher() {
        powers_[0] = 1;
        for (std::size_t i = 1; i < powers_.size(); ++i) {
            powers_[i] = MulMod(powers_[i - 1], Keys().base);
        }
    }

    template <CodeUnit Unit>
    void Add(const Unit* units, std::size_t count) {
        std::size_t i = 0;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t step = 0;
            for (std::size_t k = 0; k < 8; ++k) {
                step += MulMod(FoldedValue(units[i + k]), powers_[7 - k]);
            }
            hash_ = AddMod(MulMod(hash_, powers_[8]), ReduceRolling(step));
        }
        for (; i < count; ++i) {
            hash_ = AddMod(MulMod(hash_, powers_[1]), FoldedValue(units[i]));
        }
    }

    std::uint64_t Value() const { return hash_; }

private:
    std::array<std::uint64_t, 9> powers_;
    std::uint64_t hash_ = 0;
};

// base^exponent modulo the rolling hash's prime.
inline std::uint64_t PowerOfBase(std::uint64_t exponent) {
    std::uint64_t result = 1;
    for (std::uint64_t square = Keys().base; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = MulMod(result, square);
        }
        square = MulMod(square, square);
    }
    return result;
}

// The hash of the units [from, to) of a text whose RollingHash up to from, resp. to, is given.
inline std::uint64_t HashBetween(std::uint64_t upToFrom, std::uint64_t upToTo,
                                 std::uint64_t units) {
    const std::uint64_t shifted = MulMod(upToFrom, PowerOfBase(units));
    return AddMod(upToTo, kRollingModulus - shifted);
}

}  // namespace veilmark::detail
