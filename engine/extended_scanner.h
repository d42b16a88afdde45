#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/code_units.h"
#include "engine/detail/extended_chars.h"
#include "engine/mask.h"

namespace veilmark {

using detail::ByteText;

// One address that the extended recogniser found, as it stands in the text.
template <CodeUnit Unit>
struct FoundAddress {
    std::basic_string_view<Unit> text;
    std::size_t localUnits;  // the units before the "@"
};

// The extended recogniser over a text that arrives in chunks. Around each "@" it takes the
// longest run of local-part characters before it and of domain characters after it:
// - a local part is letters and digits of any script with the dot-atom's
//   ".!#$%&'*+/=?^_`{|}~-" among them; characters before its first letter, digit, "_" or "-"
//   are punctuation in front of the address, while those just before the "@" belong to it
//   ("mjd-perl-memoize+@plover.com");
// - a domain is labels of letters and digits of any script and "-", joined by single dots,
//   at least two, the last of two or more letters; dots at its end close a sentence.
// Everything the fixed pattern accepts it accepts too, in the same place or with more of the
// text around it. A local part or a domain longer than kLongestPart units is no address (the
// mail standards allow 64 and 255 octets), which keeps the memory held between chunks small.
// Addresses not in their own mask are told in order of their "@"; with masking on, each is
// masked in place before the next is looked for, one "x" or "." per unit, the first character of a
// short mask kept whole. Chunk edges never change what is found or written.
template <CodeUnit Unit>
class ExtendedScanner {
public:
    static constexpr std::size_t kLongestPart = 1024;
    using Listener = std::function<void(const FoundAddress<Unit>&)>;

    // bytes says how 8-bit units are read; wider units are always UTF-16 or code points.
    ExtendedScanner(ByteText bytes, MaskMode mode, bool maskInPlace, Listener listener);

    // Each call returns the units that can no longer change, valid until the next call. A Feed
    // after Finish begins a new text, the buffer's memory kept; the count goes on.
    std::basic_string_view<Unit> Feed(std::basic_string_view<Unit> chunk);
    std::basic_string_view<Unit> Finish();

    // Scans text's units [from, size) as a text of its own, in place, as Feed and Finish would
    // return them; the units before from are left as they are. What was fed before is dropped.
    // The text's memory passes through the scanner: nothing is copied.
    void MaskInPlace(std::basic_string<Unit>& text, std::size_t from);

    // The addresses found that were not in their mask (and are, when masking in place).
    std::uint64_t Unmasked() const { return unmasked_; }

private:
    std::basic_string_view<Unit> Advance(bool complete);
    void AtSign(std::size_t at, std::size_t end);

    ByteText bytes_;
    bool shortMask_;
    bool maskInPlace_;
    Listener listener_;
    std::basic_string<Unit> buffer_;
    std::size_t emitted_ = 0;  // buffer_'s leading units handed out by the last call
    std::size_t cursor_ = 0;   // every "@" before it in buffer_ is decided
    std::size_t start_ = 0;    // where the text begins in buffer_: no walk goes back past it
    std::uint64_t unmasked_ = 0;
};

}  // namespace veilmark
