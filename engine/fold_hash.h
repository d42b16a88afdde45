#pragma once

#include <cstdint>
#include <string_view>

#include "engine/char_class.h"
#include "engine/code_units.h"

// Hashing of address text with ASCII letter case ignored: a polynomial modulo the prime 2^61 - 1
// at a base drawn at random once per process. Texts are outside input; with a secret base no
// file can be written to make many addresses collide and turn table look-ups quadratic. The
// polynomial also grows by one unit at either end in constant time, which the replacement's
// walks away from each "@" rely on.
namespace veilmark::detail {

inline constexpr std::uint64_t kHashModulus = (std::uint64_t{1} << 61) - 1;

inline std::uint64_t ReduceHash(std::uint64_t value) {
    value = (value & kHashModulus) + (value >> 61);
    return value >= kHashModulus ? value - kHashModulus : value;
}

// a * b modulo 2^61 - 1, for a and b below the modulus.
inline std::uint64_t MulMod(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return ReduceHash((static_cast<std::uint64_t>(product) & kHashModulus) +
                      static_cast<std::uint64_t>(product >> 61));
#else
    const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t middle = a0 * b1 + a1 * b0;
    const std::uint64_t high = a1 * b1;
    // 2^64 = 8 and 2^61 = 1 modulo the prime.
    return ReduceHash((high << 3) + (middle >> 29) + ((middle & ((1u << 29) - 1)) << 32) +
                      (low >> 61) + (low & kHashModulus));
#endif
}

inline std::uint64_t AddMod(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b;
    return sum >= kHashModulus ? sum - kHashModulus : sum;
}

// The base of the polynomial, the same for the life of the process.
std::uint64_t HashBase();

// Hash of a text, letter case ignored: the sum of unit[i] * base^(n-1-i).
template <CodeUnit Unit>
std::uint64_t FoldedHash(std::basic_string_view<Unit> text) {
    const std::uint64_t base = HashBase();
    std::uint64_t hash = 0;
    for (Unit unit : text) {
        hash = AddMod(MulMod(hash, base), FoldedValue(unit));
    }
    return hash;
}

}  // namespace veilmark::detail
