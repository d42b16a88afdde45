/*
 * Matches file names against Windows-style wildcards in one pass that remembers only the last
 * star. Letters compare byte by byte with ASCII case folded, while "?" and the star's retries step
 * over whole UTF-8 characters.
 */
#include "files/wildcard.h"

namespace veilmark {

namespace {

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps over one UTF-8 character, so that "?" stands for a character and not for a byte.
std::size_t NextCharacter(std::string_view text, std::size_t pos) {
    ++pos;
    while (pos < text.size() && IsContinuationByte(text[pos])) {
        ++pos;
    }
    return pos;
}

// Iterative matching with one backtrack point: linear in practice, never exponential.
bool Matches(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = NextCharacter(name, n);
        } else if (p < pattern.size() && FoldAscii(pattern[p]) == FoldAscii(name[n])) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            starName = NextCharacter(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    // Leftover stars match nothing, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    if (Matches(name, pattern)) {
        return true;
    }
    // Example: "*.*" against "README" fails as given, because the name has no dot, and then
    // matches as "*".
    return pattern.ends_with(".*") && Matches(name, pattern.substr(0, pattern.size() - 2));
}

}  // namespace veilmark
