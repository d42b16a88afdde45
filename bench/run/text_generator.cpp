// Writes deterministic benchmark texts with addresses at a profile's density:
//   veilmark_textgen sparse|typical|dense SIZE_MIB 8|16 OUTPUT
// sparse: about one address per 4 KiB; typical: one per 200 bytes, Zipf-repeated; dense: one per
// 40 bytes, about 100,000 distinct. Addresses come in angle brackets, after "mailto:", with
// trailing punctuation and in mixed case, among words with non-ASCII letters. 16 gives UTF-16LE
// with its mark, of the same characters (so twice the bytes).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Profile {
    std::size_t period;    // mean bytes from one address to the next
    std::size_t distinct;  // size of the address pool
    double zipf;           // 0: uniform picks from the pool
};

// Deterministic generator. Each Next adds a fixed increment to the state and mixes the sum with
// two xor-shift-multiply rounds, so one seed always gives the same sequence.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The result is in [0, n); n must not be zero.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    // The top 53 bits divided by 2^53 (9007199254740992), giving a double in [0, 1) in which every
    // value is exact.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t state_;
};

constexpr std::string_view kWords[] = {"the",
                                       "report",
                                       "of",
                                       "meeting",
                                       "caf\xC3\xA9",
                                       "na\xC3\xAFve",
                                       "Gr\xC3\xBC\xC3\x9F"
                                       "e",
                                       "and",
                                       "data",
                                       "sent",
                                       "to",
                                       "\xE6\x97\xA5\xE6\x9C\xAC",
                                       "please",
                                       "reply",
                                       "2021-08",
                                       "v1.2.3",
                                       "x=y;",
                                       "http://example.com/path",
                                       "#tag",
                                       "a.b",
                                       "stra\xC3\x9F"
                                       "e",
                                       "--",
                                       "(see",
                                       "below)",
                                       "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                       "ok,",
                                       "end."};

constexpr std::string_view kFirst[] = {"john",   "ann",      "maria", "li",  "peter",
                                       "o_neil", "jean-luc", "sam",   "eva", "k"};
constexpr std::string_view kDomains[] = {"mails", "example", "corp", "uni-x", "post", "web"};
constexpr std::string_view kTops[] = {"com", "org", "net", "de", "co.uk", "info"};

std::string MakeAddress(Random& random, std::size_t index) {
    std::string address(kFirst[random.Below(std::size(kFirst))]);
    address += random.Below(2) ? "." : "_";
    address += std::to_string(index);
    address += '@';
    if (random.Below(4) == 0) {
        address += "mail.";
    }
    address += kDomains[random.Below(std::size(kDomains))];
    address += std::to_string(index % 97);
    address += '.';
    address += kTops[random.Below(std::size(kTops))];
    return address;
}

// The address as it appears in the text: its letter case varied, with the characters around it.
void AppendOccurrence(std::string& text, Random& random, const std::string& address) {
    // The empty string appears twice, so two draws in six give no leading character.
    static constexpr std::string_view kBefore[] = {"", "<", "mailto:", "(", "\"", ""};
    static constexpr std::string_view kAfter[] = {"", ">", "", ")", "\",", ".", ";", "!"};
    text += kBefore[random.Below(std::size(kBefore))];
    const std::size_t start = text.size();
    text += address;
    // One occurrence in five has its letter case varied. Each lowercase letter from start on, so
    // only the address and not its prefix, becomes uppercase with chance 1/3.
    if (random.Below(5) == 0) {
        for (std::size_t i = start; i < text.size(); ++i) {
            if (text[i] >= 'a' && text[i] <= 'z' && random.Below(3) == 0) {
                text[i] = static_cast<char>(text[i] - 'a' + 'A');
            }
        }
    }
    text += kAfter[random.Below(std::size(kAfter))];
}

std::size_t PickAddress(Random& random, const Profile& profile,
                        const std::vector<double>& cumulative) {
    if (profile.zipf == 0) {
        return random.Below(profile.distinct);
    }
    // Inverts the cumulative weights. target lies in [0, total), and lower_bound returns the first
    // rank whose running sum reaches it, so index 0, of weight 1, comes up most often; with zipf
    // 1.1, index 1 weighs 1/2^1.1, about 0.47.
    const double target = random.Unit() * cumulative.back();
    return static_cast<std::size_t>(std::lower_bound(cumulative.begin(), cumulative.end(), target) -
                                    cumulative.begin());
}

// UTF-8 (as generated here, always valid) to UTF-16 little-endian bytes.
std::string ToUtf16(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](std::uint32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        // The lead byte fixes the sequence length and its payload bits; each continuation byte
        // adds six more bits.
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::uint32_t c = byte;
        std::size_t length = 1;
        if (byte >= 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else if (byte >= 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if (byte >= 0xC0) {
            c = byte & 0x1F;
            length = 2;
        }
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        // Above the 16-bit range a code point becomes a surrogate pair. For example, 0x1F600 minus
        // 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give
        // 0xDE00; put writes the low byte first.
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s sparse|typical|dense SIZE_MIB 8|16 OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string_view name = argv[1];
    Profile profile{};
    if (name == "sparse") {
        profile = {4096, 2000, 1.1};
    } else if (name == "typical") {
        profile = {200, 20000, 1.1};
    } else if (name == "dense") {
        profile = {40, 100000, 0};
    } else {
        std::fprintf(stderr, "unknown profile %s\n", argv[1]);
        return 2;
    }
    // The size counts bytes of the 8-bit text; the 16-bit file holds the same characters in about
    // twice as many bytes.
    const std::uint64_t characters = std::strtoull(argv[2], nullptr, 10) << 20;
    // Any width argument other than "16" gives the 8-bit form.
    const bool wide = std::string_view(argv[3]) == "16";
    std::FILE* out = std::fopen(argv[4], "wb");
    if (out == nullptr) {
        std::perror(argv[4]);
        return 1;
    }

    // The seed depends only on the profile, and no draw depends on the width, so the 8-bit and
    // 16-bit files of one profile carry the same characters.
    Random random(0x5EED0000 + profile.period);
    std::vector<std::string> pool;
    pool.reserve(profile.distinct);
    for (std::size_t i = 0; i < profile.distinct; ++i) {
        pool.push_back(MakeAddress(random, i));
    }
    std::vector<double> cumulative;
    // Running sums of 1/k^zipf for ranks 1 to distinct. The vector stays empty for the uniform
    // profile, where PickAddress never reads it.
    if (profile.zipf != 0) {
        double sum = 0;
        for (std::size_t k = 1; k <= profile.distinct; ++k) {
            sum += 1.0 / std::pow(static_cast<double>(k), profile.zipf);
            cumulative.push_back(sum);
        }
    }

    if (wide) {
        std::fwrite("\xFF\xFE", 1, 2, out);
    }
    std::string block;
    std::uint64_t written = 0;  // bytes of the 8-bit text, which the size counts
    std::size_t line = 0;
    while (written < characters) {
        block.clear();
        // Blocks of at least 1 MiB are built whole and then trimmed to what the size still allows;
        // whatever is cut off is dropped, not carried into the next block.
        while (block.size() < (std::size_t{1} << 20)) {
            // The next address starts half to one and a half periods after this one.
            const std::size_t next =
                block.size() + profile.period / 2 + random.Below(profile.period);
            AppendOccurrence(block, random, pool[PickAddress(random, profile, cumulative)]);
            do {
                // Now and then an "@" that belongs to no address.
                const std::string_view word = random.Below(256) == 0
                                                  ? std::string_view("@home")
                                                  : kWords[random.Below(std::size(kWords))];
                // The running line length includes the separator. Past 72, a CRLF replaces the
                // space and the count starts again.
                const bool newline = (line += word.size() + 1) > 72;
                block += newline ? "\r\n" : " ";
                line = newline ? 0 : line;
                block += word;
            } while (block.size() + 1 < next);
            block += ' ';
        }
        const std::size_t keep =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), characters - written));
        // Cut at a character's start so that the 16-bit form stays valid.
        std::size_t cut = keep;
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so that no multibyte character is
        // split; when keep is the whole block, there is nothing to step over.
        while (cut > 0 && cut < block.size() &&
               (static_cast<unsigned char>(block[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        const std::string_view part(block.data(), cut);
        const std::string bytes = wide ? ToUtf16(part) : std::string(part);
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            std::perror(argv[4]);
            return 1;
        }
        written += cut == 0 ? keep : cut;
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
