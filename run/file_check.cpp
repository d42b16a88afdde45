/*
 * Counts the addresses a file holds unmasked, in one read that writes nothing. CheckFile opens a
 * TextReader, CheckReader records the format and size and picks the unit width, and CheckPass
 * streams chunks through ExtendedScanner, whose listener tallies every occurrence. Distinct
 * addresses are keyed by their UTF-8 spelling with ASCII letters folded. The first
 * kCheckedAddressesKept keys are kept whole and reported; later ones are kept only as a 64-bit
 * folded hash. AddressAsUtf8 gives both the key and the reported spelling for any unit width.
 */
#include "run/file_check.h"

#include <unordered_set>

#include "engine/detail/fold_hash.h"
#include "run/mask_file.h"
#include "run/read_ahead.h"

namespace veilmark {
namespace {

// Encodes by range. For example, U+00E9 is below 0x800, so it becomes 0xC0|0x03 = 0xC3 and then
// 0x80|0x29 = 0xA9. Any value from 0x10000 up takes four bytes, and this function does not check
// an upper bound itself.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only A to Z are folded. Bytes of multi-byte UTF-8 are at or above 0x80 and pass unchanged, so
// addresses that differ only in non-ASCII case stay distinct.
void FoldAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

template <CodeUnit Unit>
void CheckPass(TextReader& reader, MaskMode mode, const std::atomic<bool>* stop,
               std::size_t chunkUnits, CheckCounts& counts) {
    std::unordered_set<std::string> kept;
    std::unordered_set<std::uint64_t> digests;  // past the kept ones
    const TextFormat format = reader.Format();
    // Reused for every occurrence: most repeat an address already kept.
    std::string address;
    std::string key;
    ExtendedScanner<Unit> scanner(
        ByteTextOf(format), mode, false, [&](const FoundAddress<Unit>& found) {
            ++counts.occurrences;
            // address keeps the spelling as found, for the report; key is its folded copy, used
            // for every lookup.
            address = AddressAsUtf8(found.text);
            key = address;
            FoldAscii(key);
            // A key already kept returns before any hashing. Once kept is full, a new key counts
            // as distinct only if its hash is new, so two different keys with the same hash count
            // once.
            if (kept.contains(key)) {
                return;
            }
            if (kept.size() < kCheckedAddressesKept) {
                kept.insert(key);
                counts.addresses.push_back(address);
                ++counts.distinct;
            } else if (digests.insert(detail::FoldedHash(std::string_view(key))).second) {
                ++counts.distinct;
            }
        });
    ReadAhead<Unit> chunks(reader, chunkUnits);
    std::basic_string<Unit> chunk;
    while (chunks.Next(chunk)) {
        // The stop flag is read only between chunks, so a stop lands after the current chunk has
        // been scanned; RunStopped discards the counts gathered so far.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            throw RunStopped{};
        }
        scanner.Feed(chunk);
    }
    // Finish lets the scanner settle what it still holds after the last chunk.
    scanner.Finish();
}

}  // namespace

// Only a UTF-8 file has its 8-bit units read as UTF-8; every other format maps to Windows-1252.
ByteText ByteTextOf(TextFormat format) {
    return format == TextFormat::Utf8 ? ByteText::kUtf8 : ByteText::kWindows1252;
}

template <CodeUnit Unit>
std::string AddressAsUtf8(std::basic_string_view<Unit> address) {
    std::string out;
    out.reserve(address.size());
    if constexpr (sizeof(Unit) == 1) {
        // The recogniser read UTF-8 sequences as such in either 8-bit format, so they stay.
        for (std::size_t i = 0; i < address.size();) {
            // CharAt reports how many units a valid UTF-8 sequence at i spans. A multi-unit
            // sequence or an ASCII byte is copied as it is. A lone byte at or above 0x80 is
            // decoded as Windows-1252 instead: 0xE9 alone becomes é, written as C3 A9.
            const detail::Char c =
                detail::CharAt(address.data(), i, address.size(), ByteText::kUtf8);
            if (c.units > 1 || UnitValue(address[i]) < 0x80) {
                out.append(address.substr(i, c.units));
            } else {
                AppendUtf8(out, DecodeWindows1252(static_cast<unsigned char>(address[i])));
            }
            i += c.units;
        }
    } else if constexpr (sizeof(Unit) == 2) {
        for (std::size_t i = 0; i < address.size(); ++i) {
            char32_t c = UnitValue(address[i]);
            // A high surrogate followed by a low one is combined, and ++i consumes the low one.
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < address.size() &&
                UnitValue(address[i + 1]) >= 0xDC00 && UnitValue(address[i + 1]) <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (UnitValue(address[++i]) - 0xDC00);
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            AppendUtf8(out, c);
        }
    } else {
        for (Unit unit : address) {
            const char32_t c = UnitValue(unit);
            // Values past 0x10FFFF or in the surrogate range become U+FFFD, so AppendUtf8 only
            // gets Unicode scalar values.
            AppendUtf8(out, c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : c);
        }
    }
    return out;
}

// Explicit instantiations let the template declared in the header link for all three unit widths.
template std::string AddressAsUtf8<char>(std::string_view);
template std::string AddressAsUtf8<char16_t>(std::u16string_view);
template std::string AddressAsUtf8<char32_t>(std::u32string_view);

namespace {

CheckCounts CheckReader(TextReader& reader, MaskMode mode, const std::atomic<bool>* stop,
                        std::size_t chunkUnits) {
    CheckCounts counts;
    counts.format = reader.Format();
    counts.bytes = reader.SizeInBytes();
    // A width of 1 or 2 picks its unit type; any other width is read as char32_t.
    switch (UnitWidth(counts.format)) {
        case 1:
            CheckPass<char>(reader, mode, stop, chunkUnits, counts);
            break;
        case 2:
            CheckPass<char16_t>(reader, mode, stop, chunkUnits, counts);
            break;
        default:
            CheckPass<char32_t>(reader, mode, stop, chunkUnits, counts);
            break;
    }
    return counts;
}

}  // namespace

CheckCounts CheckFile(const std::string& input, MaskMode mode, const std::atomic<bool>* stop,
                      std::size_t chunkUnits) {
    TextReader reader(input, chunkUnits);
    return CheckReader(reader, mode, stop, chunkUnits);
}

// The reader takes ownership of the descriptor; name only labels errors.
CheckCounts CheckFile(FileDescriptor input, const std::string& name, MaskMode mode,
                      const std::atomic<bool>* stop, std::size_t chunkUnits) {
    TextReader reader(std::move(input), name, chunkUnits);
    return CheckReader(reader, mode, stop, chunkUnits);
}

}  // namespace veilmark
