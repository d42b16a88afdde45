/*
 * Builds repeatable benchmark texts: prose in UTF-8 or UTF-16 with e-mail-like addresses among
 * words at a density set by a profile, and UTF-8 texts of extreme shapes. Each text comes from a
 * 64-bit Mersenne Twister seeded only by the profile or kind, so the same arguments give the same
 * text again.
 */
#include "bench_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string_view>
#include <vector>

namespace veilmark::bench {
namespace {

using Random = std::mt19937_64;

// One-byte units get UTF-8 of one to three bytes (ü, U+00FC, becomes C3 BC; €, U+20AC, becomes E2
// 82 AC); wider units get one unit per character.
template <CodeUnit Unit>
void Append(std::basic_string<Unit>& text, std::u32string_view characters) {
    for (char32_t c : characters) {
        if constexpr (sizeof(Unit) == 1) {
            if (c < 0x80) {
                text += static_cast<char>(c);
            } else if (c < 0x800) {
                text += static_cast<char>(0xc0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3f));
            } else {
                text += static_cast<char>(0xe0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
                text += static_cast<char>(0x80 | (c & 0x3f));
            }
        } else {
            text += static_cast<Unit>(c);
        }
    }
}

// Index in [0, count), each equally likely; count must be at least 1.
std::size_t Uniform(Random& random, std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// Rank r in [0, count) with probability falling about as 1/(r+1).
std::size_t ZipfRank(Random& random, std::size_t count) {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    // floor((count+1)^u) − 1 is r when u lies between the logs of r+1 and r+2 in base count+1, a
    // chance of about 1/((r+1)·ln(count+1)); for count 2000, rank 0 comes about 9% of the time.
    const auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(count) + 1.0, u)) - 1;
    // Keeps the top rank in range should pow round up.
    return rank < count ? rank : count - 1;
}

std::u32string RandomLetters(Random& random, std::size_t length) {
    static constexpr std::u32string_view kLetters = U"abcdefghijklmnopqrstuvwxyz";
    std::u32string letters;
    for (std::size_t i = 0; i < length; ++i) {
        letters += kLetters[Uniform(random, kLetters.size())];
    }
    return letters;
}

std::u32string RandomAddress(Random& random) {
    static constexpr std::array<std::u32string_view, 4> kJoins = {U".", U"_", U"-", U""};
    static constexpr std::array<std::u32string_view, 8> kTops = {
        U"com", U"org", U"net", U"de", U"co.uk", U"io", U"fr", U"com.au"};
    // Local part of 2 to 9 letters; half the time a second run of 2 to 9 follows one of the joins,
    // the empty join gluing the two.
    std::u32string address = RandomLetters(random, 2 + Uniform(random, 8));
    if (Uniform(random, 2) == 0) {
        address += kJoins[Uniform(random, kJoins.size())];
        address += RandomLetters(random, 2 + Uniform(random, 8));
    }
    if (Uniform(random, 4) == 0) {
        address += std::u32string(1, U'0' + static_cast<char32_t>(Uniform(random, 10)));
    }
    address += U'@';
    // Domain: "mail." one time in four, then 3 to 10 letters, a dot and one of eight endings, some
    // of two labels.
    if (Uniform(random, 4) == 0) {
        address += U"mail.";
    }
    address += RandomLetters(random, 3 + Uniform(random, 8));
    address += U'.';
    address += kTops[Uniform(random, kTops.size())];
    return address;
}

std::u32string MixCase(Random& random, std::u32string address) {
    for (char32_t& c : address) {
        // Each lower-case letter turns upper-case with chance one in three.
        if (c >= U'a' && c <= U'z' && Uniform(random, 3) == 0) {
            c -= U'a' - U'A';
        }
    }
    return address;
}

// Accented, Cyrillic and CJK words, numbers and punctuation put multi-byte characters and dotted
// tokens around the addresses.
constexpr std::array<std::u32string_view, 40> kWords = {
    U"the",     U"of",      U"and",    U"to",        U"in",      U"report", U"meeting", U"please",
    U"send",    U"invoice", U"thanks", U"regards",   U"project", U"update", U"Monday",  U"budget",
    U"naïve",   U"Grüße",   U"café",   U"日本語",    U"Привет",  U"señor",  U"déjà",    U"vu",
    U"1.5",     U"2024",    U"e.g.",   U"(see",      U"below)",  U"--",     U"data",    U"list",
    U"contact", U"at",      U"for",    U"questions", U"team",    U"office", U"€100",    U"x-ray"};

struct Density {
    std::size_t distinct;      // addresses to draw from
    std::size_t wordsBetween;  // average words between two addresses
};

// Sparse: 2,000 addresses about 600 words apart; typical: 10,000 about 24 apart; any other
// profile: 100,000 about 2 apart.
Density DensityOf(Profile profile) {
    switch (profile) {
        case Profile::kSparse:
            return {2'000, 600};
        case Profile::kTypical:
            return {10'000, 24};
        default:
            return {100'000, 2};
    }
}

}  // namespace

template <CodeUnit Unit>
std::basic_string<Unit> ProseText(Profile profile, std::size_t bytes) {
    // The seed depends on unit width too, so the UTF-8 and UTF-16 texts of one profile differ.
    Random random(static_cast<unsigned>(profile) * 7919 + sizeof(Unit));
    const Density density = DensityOf(profile);
    std::vector<std::u32string> pool;
    pool.reserve(density.distinct);
    for (std::size_t i = 0; i < density.distinct; ++i) {
        pool.push_back(RandomAddress(random));
    }
    // bytes is a budget in bytes; UTF-16 gets half as many units.
    const std::size_t units = bytes / sizeof(Unit);
    std::basic_string<Unit> text;
    text.reserve(units + 256);
    std::size_t sinceLine = 0;
    while (text.size() < units) {
        // 0 to 2·wordsBetween words, averaging wordsBetween; for typical, 0 to 48.
        const std::size_t words = Uniform(random, 2 * density.wordsBetween + 1);
        for (std::size_t i = 0; i < words; ++i) {
            Append(text, kWords[Uniform(random, kWords.size())]);
            // sinceLine runs across the whole text, so every 14th word ends with CRLF instead of a
            // space.
            Append(text, ++sinceLine % 14 == 0 ? U"\r\n" : U" ");
        }
        // A few addresses recur often and most rarely, by Zipf rank.
        std::u32string address = pool[ZipfRank(random, pool.size())];
        if (Uniform(random, 4) == 0) {
            address = MixCase(random, address);
        }
        // Six of the eight draws wrap or punctuate the address; 6 and 7 leave it bare.
        switch (Uniform(random, 8)) {
            case 0:
                address = U"<" + address + U">";
                break;
            case 1:
                address = U"mailto:" + address;
                break;
            case 2:
                address += U".";
                break;
            case 3:
                address += U",";
                break;
            case 4:
                address = U"(" + address + U");";
                break;
            case 5:
                address += U"...";
                break;
            default:
                break;
        }
        Append(text, address);
        Append(text, U" ");
    }
    // The loop overshoots, so this only cuts; the text may end inside a word, an address or, in
    // UTF-8, a character.
    text.resize(units);
    return text;
}

// Explicit instantiations for the two unit widths, since the template's body is only here.
template std::string ProseText<char>(Profile, std::size_t);
template std::u16string ProseText<char16_t>(Profile, std::size_t);

std::string HostileText(Hostile kind, std::size_t bytes) {
    Random random(static_cast<unsigned>(kind) + 17);
    // Every hostile text starts with this line of three addresses; for a bytes below its length
    // the final cut shortens the line itself, except for the million-distinct kind.
    std::string text = "From: John.Smith@Mails.com, a@a.aa, ann-lee@example.org\n";
    // Repeats piece until the size reaches bytes; the overshoot is cut after the switch.
    auto fill = [&](std::string_view piece) {
        while (text.size() < bytes) {
            text += piece;
        }
    };
    switch (kind) {
        case Hostile::kGluedToken:
            fill("john.smith@mails.comAnn-Lee@Example.org");
            break;
        case Hostile::kAtSigns:
            // Pads with '@' up to bytes, or shortens when the header is already longer.
            text.resize(bytes, '@');
            break;
        case Hostile::kLetterAt:
            fill("a@");
            break;
        case Hostile::kLongLocalPart: {
            std::vector<std::string> addresses;
            for (int i = 0; i < 8; ++i) {
                // The letters are ASCII, so narrowing each char32_t to char keeps them.
                std::u32string local = RandomLetters(random, 100'000);
                std::string address(local.begin(), local.end());
                addresses.push_back(address + "@mails.com");
            }
            while (text.size() < bytes) {
                text += addresses[Uniform(random, addresses.size())];
                text += Uniform(random, 2) == 0 ? " " : ". ";
            }
            break;
        }
        case Hostile::kMillionDistinct: {
            std::vector<std::string> addresses;
            for (int i = 0; i < 1'000'000; ++i) {
                std::u32string address = RandomAddress(random);
                addresses.emplace_back(address.begin(), address.end());
            }
            // The count defines this text, not the size asked for.
            for (int pass = 0; pass < 2; ++pass) {
                // Every address appears twice, two million in all, whatever bytes asks for.
                for (const std::string& address : addresses) {
                    text += address;
                    text += ' ';
                }
            }
            return text;
        }
    }
    // min leaves a shorter text as it is; resize here only cuts.
    text.resize(std::min(text.size(), bytes));
    return text;
}

}  // namespace veilmark::bench
