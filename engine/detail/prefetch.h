#pragma once

namespace veilmark::detail {

// Hints that memory at address is read soon, so that the waits of several look-ups overlap.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
    // GCC counts a prefetch as no effect at all and deletes a loop that does nothing else, such
    // as one asking for the entries of a batch whose slots are in: an empty statement that it
    // must keep holds the loop, and the prefetch with it, in place.
    __asm__ __volatile__("");
#else
    (void)address;
#endif
}

}  // namespace veilmark::detail
