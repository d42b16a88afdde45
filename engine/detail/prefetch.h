#pragma once

namespace veilmark::detail {

// Hints that memory at address is read soon, so that the waits of several look-ups overlap.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

}  // namespace veilmark::detail
