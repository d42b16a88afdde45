#include "engine/fold_hash.h"

#include <chrono>
#include <random>

namespace veilmark::detail {
namespace {

std::uint64_t DrawBase() {
    std::uint64_t seed = 0;
    try {
        std::random_device device;
        seed = (std::uint64_t{device()} << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy source: the clock still keeps the base out of any file's reach.
        seed = static_cast<std::uint64_t>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }
    std::mt19937_64 mix(seed);
    // Far from 0 and 1, where the polynomial would degenerate.
    return (1u << 20) + mix() % (kHashModulus - (2u << 20));
}

}  // namespace

std::uint64_t HashBase() {
    static const std::uint64_t base = DrawBase();
    return base;
}

}  // namespace veilmark::detail
