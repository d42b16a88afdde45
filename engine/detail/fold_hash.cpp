#include "engine/detail/fold_hash.h"

#include <chrono>
#include <random>

namespace veilmark::detail {
namespace {

HashKeys DrawKeys() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (std::uint64_t{device()} << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy source: the clock still keeps the keys out of any file's reach.
        seed = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    std::mt19937_64 draw(seed);
    HashKeys keys{};
    // Far from 0 and 1, where the polynomial would degenerate.
    keys.base = (1u << 20) + draw() % (kRollingModulus - (2u << 20));
    keys.seed = draw();
    // Odd, with bits set throughout, so that no multiplication loses the low bits.
    keys.mix1 = draw() | 0x8000000000000001u;
    keys.mix2 = draw() | 0x8000000000000001u;
    return keys;
}

}  // namespace

const HashKeys& Keys() {
    static const HashKeys keys = DrawKeys();
    return keys;
}

}  // namespace veilmark::detail
