#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/extended_scanner.h"
#include "engine/mask.h"
#include "files/text_stream.h"

namespace veilmark {

// What a file holds that is not masked.
struct CheckCounts {
    TextFormat format = TextFormat::Ansi;
    std::uint64_t bytes = 0;        // the file's size, mark included
    std::uint64_t occurrences = 0;  // of addresses not in their masked form
    // The distinct ones (ASCII letter case ignored), as UTF-8, in order of first appearance,
    // each spelled as there; at most kCheckedAddressesKept, past which distinct counts on.
    std::vector<std::string> addresses;
    std::uint64_t distinct = 0;
};

// Past this many distinct unmasked addresses a check keeps counting them by a digest alone.
inline constexpr std::size_t kCheckedAddressesKept = std::size_t{1} << 16;

// Reads a file once with the extended recogniser and counts the addresses that do not equal
// their own mask in mode. Never writes anything. Throws std::system_error, or RunStopped.
CheckCounts CheckFile(const std::string& input, MaskMode mode,
                      const std::atomic<bool>* stop = nullptr,
                      std::size_t chunkUnits = kDefaultChunkUnits);
// The same for an open file read from its start; name is what errors call it.
CheckCounts CheckFile(FileDescriptor input, const std::string& name, MaskMode mode,
                      const std::atomic<bool>* stop = nullptr,
                      std::size_t chunkUnits = kDefaultChunkUnits);

// How the extended recogniser reads a file's 8-bit units.
ByteText ByteTextOf(TextFormat format);

// An address as the recogniser found it, as UTF-8: UTF-8 sequences as they are, other bytes
// decoded as Windows-1252, wider units encoded (a lone surrogate as U+FFFD, though the
// recogniser never takes one into an address).
template <CodeUnit Unit>
std::string AddressAsUtf8(std::basic_string_view<Unit> address);

}  // namespace veilmark
