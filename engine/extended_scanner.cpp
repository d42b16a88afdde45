#include "engine/extended_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/detail/char_class.h"
#include "engine/detail/find_unit.h"

namespace veilmark {
namespace {

using detail::Char;
using detail::CharAt;
using detail::CharBefore;
using detail::CharKind;

// A character never spans more units than this.
constexpr std::size_t kLongestChar = 4;

bool InLocalPart(CharKind kind) {
    return kind != CharKind::kOther && kind != CharKind::kAt;
}

bool StartsLocalPart(CharKind kind) {
    return kind == CharKind::kLetter || kind == CharKind::kDigit || kind == CharKind::kHyphen ||
           kind == CharKind::kUnderscore;
}

bool InDomain(CharKind kind) {
    return kind == CharKind::kLetter || kind == CharKind::kDigit || kind == CharKind::kHyphen ||
           kind == CharKind::kDot;
}

}  // namespace

template <CodeUnit Unit>
ExtendedScanner<Unit>::ExtendedScanner(ByteText bytes, MaskMode mode, bool maskInPlace,
                                       Listener listener)
    : bytes_(bytes),
      shortMask_(mode == MaskMode::ShortMask),
      maskInPlace_(maskInPlace),
      listener_(std::move(listener)) {}

template <CodeUnit Unit>
std::basic_string_view<Unit> ExtendedScanner<Unit>::Feed(std::basic_string_view<Unit> chunk) {
    buffer_.erase(0, emitted_);
    cursor_ -= emitted_;
    emitted_ = 0;
    buffer_.append(chunk);
    return Advance(false);
}

template <CodeUnit Unit>
std::basic_string_view<Unit> ExtendedScanner<Unit>::Finish() {
    buffer_.erase(0, emitted_);
    cursor_ -= emitted_;
    emitted_ = 0;
    return Advance(true);
}

template <CodeUnit Unit>
void ExtendedScanner<Unit>::MaskInPlace(std::basic_string<Unit>& text, std::size_t from) {
    buffer_.clear();
    buffer_.swap(text);
    start_ = from;
    cursor_ = from;
    Advance(true);
    buffer_.swap(text);
    start_ = 0;
    cursor_ = 0;
    emitted_ = 0;
}

template <CodeUnit Unit>
std::basic_string_view<Unit> ExtendedScanner<Unit>::Advance(bool complete) {
    const Unit* data = buffer_.data();
    const std::size_t size = buffer_.size();
    // An "@" is decided once the longest domain and the character after it are in the buffer.
    constexpr std::size_t kReach = kLongestPart + 2 * kLongestChar;
    const std::size_t decidable = complete ? size : (size > kReach ? size - kReach : 0);
    for (std::size_t at = detail::FindUnit(data, cursor_, decidable, Unit{'@'}); at < decidable;
         at = detail::FindUnit(data, at + 1, decidable, Unit{'@'})) {
        AtSign(at, size);
    }
    cursor_ = std::max(cursor_, decidable);
    // A later "@" reaches back over at most the longest local part and the character before it.
    const std::size_t settled = complete ? size : (cursor_ > kReach ? cursor_ - kReach : 0);
    emitted_ = settled;
    return {data, settled};
}

// Eight bytes that are all "x" give zero here; any other byte stays non-zero.
inline std::uint64_t NotX(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word ^ 0x7878787878787878u;
}

// The length of the run of "x" that ends just before end, going back to start at most. Masked
// copies hold many such runs of a dozen units or more: bytes go eight at a time.
template <CodeUnit Unit>
std::size_t XRunBefore(const Unit* data, std::size_t start, std::size_t end) {
    std::size_t begin = end;
    if constexpr (sizeof(Unit) == 1 && std::endian::native == std::endian::little) {
        while (begin - start >= 8) {
            const std::uint64_t other = NotX(data + begin - 8);
            if (other != 0) {
                // The last bytes in memory are the word's highest.
                return end - begin + static_cast<std::size_t>(std::countl_zero(other)) / 8;
            }
            begin -= 8;
        }
    }
    while (begin > start && data[begin - 1] == Unit{'x'}) {
        --begin;
    }
    return end - begin;
}

// The length of the run of "x" that starts at from, going on to end at most.
template <CodeUnit Unit>
std::size_t XRunFrom(const Unit* data, std::size_t from, std::size_t end) {
    std::size_t i = from;
    if constexpr (sizeof(Unit) == 1 && std::endian::native == std::endian::little) {
        while (end - i >= 8) {
            const std::uint64_t other = NotX(data + i);
            if (other != 0) {
                return i - from + static_cast<std::size_t>(std::countr_zero(other)) / 8;
            }
            i += 8;
        }
    }
    while (i < end && data[i] == Unit{'x'}) {
        ++i;
    }
    return i - from;
}

// True when the "@" at data[at] stands between a run of "x" that no other local-part character
// extends and a first label of "x" closed by a dot: whatever address holds it is in its full
// mask already. Most "@"s of a masked copy pass this test, in a few units each.
template <CodeUnit Unit>
bool InFullMask(const Unit* data, std::size_t start, std::size_t at, std::size_t end) {
    const std::size_t begin = at - XRunBefore(data, start, at);
    if (begin == at ||
        (begin > start && (UnitValue(data[begin - 1]) >= 0x80 ||
                           InLocalPart(detail::KindOf(UnitValue(data[begin - 1])))))) {
        return false;
    }
    const std::size_t label = at + 1 + XRunFrom(data, at + 1, end);
    return label > at + 1 && label < end && data[label] == Unit{'.'};
}

template <CodeUnit Unit>
void ExtendedScanner<Unit>::AtSign(std::size_t at, std::size_t end) {
    Unit* data = buffer_.data();
    // An address in its mask is neither told nor changed.
    if (!shortMask_ && InFullMask(data, start_, at, end)) {
        return;
    }
    // The local part: back from the "@" over its characters.
    std::size_t begin = at;
    while (begin > start_) {
        const Char c = CharBefore(data, start_, begin, bytes_);
        if (!InLocalPart(c.kind)) {
            break;
        }
        begin -= c.units;
        if (at - begin > kLongestPart) {
            return;
        }
    }
    // Punctuation in front is not part of it. Behind, the "@" closes it: "mjd-perl-memoize+@"
    // is a whole local part.
    while (begin < at) {
        const Char c = CharAt(data, begin, at, bytes_);
        if (StartsLocalPart(c.kind)) {
            break;
        }
        begin += c.units;
    }
    if (begin == at) {
        return;
    }
    // The domain: forward over its characters, then back over dots that end a sentence.
    std::size_t domainEnd = at + 1;
    while (domainEnd < end) {
        const Char c = CharAt(data, domainEnd, end, bytes_);
        if (!InDomain(c.kind)) {
            break;
        }
        domainEnd += c.units;
        if (domainEnd - at - 1 > kLongestPart) {
            return;
        }
    }
    while (domainEnd > at + 1 && detail::Is(data[domainEnd - 1], U'.')) {
        --domainEnd;
    }
    // Labels: none empty, two or more, the last of two or more letters.
    std::size_t firstDot = 0;
    std::size_t labels = 0;
    std::size_t lastLabelChars = 0;
    bool lastLabelLetters = true;
    std::size_t labelUnits = 0;
    for (std::size_t i = at + 1; i < domainEnd;) {
        const Char c = CharAt(data, i, domainEnd, bytes_);
        if (c.kind == CharKind::kDot) {
            if (labelUnits == 0) {
                return;
            }
            if (firstDot == 0) {
                firstDot = i;
            }
            ++labels;
            labelUnits = 0;
            lastLabelChars = 0;
            lastLabelLetters = true;
        } else {
            labelUnits += c.units;
            ++lastLabelChars;
            lastLabelLetters = lastLabelLetters && c.kind == CharKind::kLetter;
        }
        i += c.units;
    }
    if (labels == 0 || labelUnits == 0 || lastLabelChars < 2 || !lastLabelLetters) {
        return;
    }

    // Its own mask: the full mask hides the local part and the first label, the short one
    // the local part after its first character.
    const std::size_t kept = shortMask_ ? CharAt(data, begin, at, bytes_).units : 0;
    const Unit hider = shortMask_ ? Unit{'.'} : Unit{'x'};
    const std::size_t hiddenEnd = shortMask_ ? at : firstDot;
    bool masked = true;
    for (std::size_t i = begin + kept; i < hiddenEnd && masked; ++i) {
        masked = i == at || data[i] == hider;
    }
    if (masked) {
        return;
    }
    ++unmasked_;
    if (listener_) {
        listener_({std::basic_string_view<Unit>(data + begin, domainEnd - begin), at - begin});
    }
    if (maskInPlace_) {
        for (std::size_t i = begin + kept; i < hiddenEnd; ++i) {
            if (i != at) {
                data[i] = hider;
            }
        }
    }
}

template class ExtendedScanner<char>;
template class ExtendedScanner<char16_t>;
template class ExtendedScanner<char32_t>;

}  // namespace veilmark
