#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/code_units.h"
#include "engine/detail/char_class.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Hashes of address text with ASCII letter case ignored, keyed by values drawn at random once
// per process. Texts are outside input; with secret keys no file can be made to pile its
// addresses into one slot of a table and turn look-ups quadratic.
namespace veilmark::detail {

struct HashKeys {
    std::uint64_t base;  // of the rolling hash, below the modulus
    std::uint64_t seed;
    std::uint64_t mix1;
    std::uint64_t mix2;
};

// The keys, the same for the life of the process.
const HashKeys& Keys();

#if defined(__SIZEOF_INT128__)
__extension__ using Wide = unsigned __int128;
#endif

// The high and low halves of a * b, folded together.
inline std::uint64_t FoldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t low = a0 * b0, mid1 = a0 * b1, mid2 = a1 * b0, high = a1 * b1;
    const std::uint64_t carry = ((low >> 32) + (mid1 & 0xffffffffu) + (mid2 & 0xffffffffu)) >> 32;
    return (low + (mid1 << 32) + (mid2 << 32)) ^ (high + (mid1 >> 32) + (mid2 >> 32) + carry);
#endif
}

// Eight bytes with ASCII upper-case letters lowered; other bytes unchanged.
inline std::uint64_t FoldWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t low7 = word & (0x7f * kOnes);
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~word & (0x80 * kOnes);
    return word | (upper >> 2);
}

// count bytes (at most eight) in the low bytes of a word, zeros above, reading [bytes, bytes +
// count) only. Fixed-size overlapping loads instead of a copy of variable length, which would be
// a library call on the hot path.
inline std::uint64_t LoadBytes(const char* bytes, std::size_t count) {
    if (count >= 4) {
        std::uint32_t low;
        std::uint32_t high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, bytes + count - 4, 4);
        return low | (std::uint64_t{high} << ((count - 4) * 8));
    }
    if (count == 0) {
        return 0;
    }
    const auto byte = [&](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(bytes[i])} << (i * 8);
    };
    return byte(0) | byte(count / 2) | byte(count - 1);
}

// Up to eight units as the bytes of one word, folded, zeros after the last. Wide units are taken
// by their low byte: hashed keys are ASCII, and equal keys are compared in full anyway.
template <CodeUnit Unit>
inline std::uint64_t LoadFolded(const Unit* units, std::size_t count) {
    std::uint64_t word = 0;
    if constexpr (sizeof(Unit) == 1) {
        word = LoadBytes(units, count);
#if defined(__SSE2__)
    } else if constexpr (sizeof(Unit) == 2) {
        if (count == 8) {
            const __m128i wide = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
            word = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(wide, wide)));
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                word |= std::uint64_t{static_cast<std::uint8_t>(units[i])} << (8 * i);
            }
        }
#endif
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            word |= std::uint64_t{static_cast<std::uint8_t>(units[i])} << (8 * i);
        }
    }
    return FoldWord(word);
}

// The hash of a whole text, letter case ignored, sixteen units per multiplication.
template <CodeUnit Unit>
std::uint64_t FoldedHash(std::basic_string_view<Unit> text) {
    const HashKeys& keys = Keys();
    const Unit* units = text.data();
    const std::size_t size = text.size();
    std::uint64_t state = keys.seed;
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        state = FoldedProduct(LoadFolded(units + i, 8) ^ keys.mix1,
                              LoadFolded(units + i + 8, 8) ^ state);
    }
    const std::size_t rest = size - i;
    const std::uint64_t first = LoadFolded(units + i, rest < 8 ? rest : 8);
    const std::uint64_t second = rest > 8 ? LoadFolded(units + i + 8, rest - 8) : 0;
    state = FoldedProduct(first ^ keys.mix1, second ^ state);
    return FoldedProduct(state ^ keys.mix2, size ^ keys.seed);
}

// FoldedHash of a text that arrives in pieces: Value() is FoldedHash of all the pieces together.
class FoldedHasher {
public:
    FoldedHasher() : state_(Keys().seed) {}

    template <CodeUnit Unit>
    void Add(std::basic_string_view<Unit> part) {
        const HashKeys& keys = Keys();
        for (Unit unit : part) {
            // FoldedHash takes wide units by their low byte too.
            pending_[pendingCount_++] = static_cast<char>(static_cast<std::uint8_t>(unit));
            if (pendingCount_ == 16) {
                state_ = FoldedProduct(FoldWord(LoadBytes(pending_, 8)) ^ keys.mix1,
                                       FoldWord(LoadBytes(pending_ + 8, 8)) ^ state_);
                pendingCount_ = 0;
            }
        }
        size_ += part.size();
    }

    std::uint64_t Value() const {
        const HashKeys& keys = Keys();
        const std::size_t rest = pendingCount_;
        const std::uint64_t first = FoldWord(LoadBytes(pending_, rest < 8 ? rest : 8));
        const std::uint64_t second = rest > 8 ? FoldWord(LoadBytes(pending_ + 8, rest - 8)) : 0;
        const std::uint64_t state = FoldedProduct(first ^ keys.mix1, second ^ state_);
        return FoldedProduct(state ^ keys.mix2, size_ ^ keys.seed);
    }

private:
    std::uint64_t state_;
    std::uint64_t size_ = 0;
    char pending_[16] = {};
    std::size_t pendingCount_ = 0;
};

// The rolling hash: a polynomial modulo the prime 2^61 - 1 at a secret base. It grows by one
// unit at either end in constant time, which the replacement's walks away from an "@" rely on.
inline constexpr std::uint64_t kRollingModulus = (std::uint64_t{1} << 61) - 1;

inline std::uint64_t ReduceRolling(std::uint64_t value) {
    value = (value & kRollingModulus) + (value >> 61);
    return value >= kRollingModulus ? value - kRollingModulus : value;
}

// a * b modulo 2^61 - 1, for a and b below the modulus.
inline std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    const Wide product = static_cast<Wide>(a) * b;
    return ReduceRolling((static_cast<std::uint64_t>(product) & kRollingModulus) +
                         static_cast<std::uint64_t>(product >> 61));
#else
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t middle = a0 * b1 + a1 * b0;
    const std::uint64_t high = a1 * b1;
    // 2^64 = 8 and 2^61 = 1 modulo the prime.
    return ReduceRolling((high << 3) + (middle >> 29) + ((middle & ((1u << 29) - 1)) << 32) +
                         (low >> 61) + (low & kRollingModulus));
#endif
}

inline std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= kRollingModulus ? sum - kRollingModulus : sum;
}

// The sum of unit[i] * base^(n-1-i), letter case ignored.
template <CodeUnit Unit>
std::uint64_t RollingHash(std::basic_string_view<Unit> text) {
    const std::uint64_t base = Keys().base;
    std::uint64_t hash = 0;
    for (Unit unit : text) {
        hash = AddMod(MulMod(hash, base), FoldedValue(unit));
    }
    return hash;
}

}  // namespace veilmark::detail
