/*
 * Builds reproducible random inputs for the engine's tests from a generator the caller seeds, so a
 * fixed seed gives the same texts on every run. RandomText first draws a small pool of addresses
 * from the local and domain lists. It then strings together pieces that are either a pooled
 * address, with random upper-casing and a prefix and suffix, or a plain word, each followed by a
 * join. RandomCandidate concatenates up to sixteen short pieces, and EditedAddress applies up to
 * three random edits to a valid form. Every draw comes from the one generator passed in, so the
 * order of calls fixes the output.
 */
#include "sample_texts.h"

#include <array>
#include <string_view>
#include <vector>

namespace veilmark::samples {
namespace {

// Draws an index uniformly from 0 to N - 1, so every entry is equally likely, including repeated
// ones.
template <class T, std::size_t N>
const T& Pick(std::mt19937& random, const std::array<T, N>& choices) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// True with the given probability on each call; at 0.6, about six calls in ten return true.
bool Chance(std::mt19937& random, double probability) {
    return std::bernoulli_distribution(probability)(random);
}

// Local parts and domains chosen so that addresses occur inside one another ("bob@x.com" in
// "alice.bob@x.com" and in "bob@x.com.au") and across one another ("a@b.cd" then "cd.e@f.gh").
constexpr std::array<std::u32string_view, 10> kLocals = {
    U"bob", U"alice.bob", U"b", U"x-y_z", U"a", U"john.", U"cd.e", U"cd", U"_9", U"xx"};
constexpr std::array<std::u32string_view, 9> kDomains = {
    U"x.com",   U"mail.x.com",   U"x.com.au", U"b.cd", U"f.gh",
    U"e.co.uk", U"ex-ample.org", U"xxx.com",  U"x.co"};
constexpr std::array<std::u32string_view, 16> kWords = {
    U"hello", U"Re:",   U"naïve", U"日本語", U"😀", U"x",  U"a.b",   U"@",
    U"a@",    U"@b.cd", U"a@b",   U"1.2",    U"+", U"--", U"Grüße", U"mail"};
// Four of the twelve prefixes are empty, so a third of the addresses start right after the
// previous join.
constexpr std::array<std::u32string_view, 12> kBefore = {U"",  U"",   U"",  U"",  U"<", U"mailto:",
                                                         U"(", U"\"", U"x", U"-", U"+", U"é"};
constexpr std::array<std::u32string_view, 13> kAfter = {
    U"", U"", U"", U"", U">", U".", U"..", U",", U";", U")", U"?", U"é", U"\u00a0"};
// Four of the twelve joins are a single space, and the empty one glues two pieces into one token.
constexpr std::array<std::u32string_view, 12> kJoins = {
    U" ", U" ", U" ", U" ", U"\n", U"\t", U"\r\n", U"", U"\f", U"\u00a0", U", ", U"."};

}  // namespace

std::u32string RandomText(std::mt19937& random, int pieces) {
    std::vector<std::u32string> pool;
    // The pool holds 1 to 6 addresses, so among 40 pieces the same address recurs, often in other
    // letter cases. The pool is never empty, so pool.size() - 1 below cannot wrap.
    const int poolSize = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < poolSize; ++i) {
        pool.push_back(std::u32string(Pick(random, kLocals)) + U"@" +
                       std::u32string(Pick(random, kDomains)));
    }
    std::u32string text;
    for (int i = 0; i < pieces; ++i) {
        if (Chance(random, 0.6)) {
            std::u32string address =
                pool[std::uniform_int_distribution<std::size_t>(0, pool.size() - 1)(random)];
            for (char32_t& c : address) {
                // Works on a copy, so the pool keeps its lower-case spelling. Each ASCII
                // lower-case letter turns upper-case with chance 0.15; for example 'b' (0x62) less
                // 0x20 gives 'B' (0x42).
                if (c >= U'a' && c <= U'z' && Chance(random, 0.15)) {
                    c -= U'a' - U'A';
                }
            }
            text += Pick(random, kBefore);
            text += address;
            text += Pick(random, kAfter);
        } else {
            text += Pick(random, kWords);
        }
        // A join follows every piece, the last included, so the text always ends with one.
        text += Pick(random, kJoins);
    }
    return text;
}

std::string RandomCandidate(std::mt19937& random) {
    static constexpr std::array<std::string_view, 23> kPieces = {
        "a", "Z", "k", "0", "1", "2", "5", "6", "9", "25",       "255", "_",
        "-", ".", ".", "@", "@", "[", "]", "+", " ", "\xc3\xa9", "com"};
    // The length is 0 to 16 pieces, so the empty string is a possible candidate. "." and "@"
    // appear twice in kPieces, giving each 2 in 23 odds per piece.
    const int length = std::uniform_int_distribution<int>(0, 16)(random);
    std::string candidate;
    for (int i = 0; i < length; ++i) {
        candidate +=
            kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
    }
    return candidate;
}

// Valid addresses of every form with a few random edits, so that both answers are common and
// every part of the pattern sits next to its limits.
std::string EditedAddress(std::mt19937& random) {
    // Domains on either side of sixteen units, where the scanner changes its way of reading.
    static constexpr std::array<std::string_view, 10> kValid = {"a.b-c_d@ex-ample.co.uk",
                                                                "x@[10.0.255.1]",
                                                                "_-.@1.2.3.com",
                                                                "john@[1.22.3.com",
                                                                "a@b.c.199]",
                                                                "q@[0.0.0.0]",
                                                                "A9@z-z.zz",
                                                                "m.@[250.251.199.9]",
                                                                "x@sub-domain.ex-ample.co.uk",
                                                                "y@a.b.c.d.e.f.g.h.ij"};
    static constexpr std::string_view kAlphabet = "aZ0125_-.@[]+ ";
    std::string candidate(
        kValid[std::uniform_int_distribution<std::size_t>(0, kValid.size() - 1)(random)]);
    // Zero edits leave the valid form as it stands, so accepted addresses stay common.
    const int edits = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < edits; ++i) {
        // The position runs up to size() inclusive, so an insert can append at the end. An erase
        // or replace drawn at the end does nothing, thanks to the checks below.
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, candidate.size())(random);
        const char c =
            kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(random)];
        switch (std::uniform_int_distribution<int>(0, 2)(random)) {
            case 0:
                candidate.insert(at, 1, c);
                break;
            case 1:
                if (at < candidate.size()) {
                    candidate.erase(at, 1);
                }
                break;
            default:
                if (at < candidate.size()) {
                    candidate[at] = c;
                }
                break;
        }
    }
    return candidate;
}

}  // namespace veilmark::samples
