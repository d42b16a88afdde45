/*
 * Carries out the documented algorithm literally on bytes. ExtractEmailToArray blanks punctuation,
 * splits on whitespace, trims one trailing dot, keeps candidates the pattern accepts and drops
 * spellings already in seen. MaskText then replaces each listed address, in listing order, with
 * AnonEmail's mask through ReplaceIgnoringCase. Each replacement runs on text that earlier
 * replacements have already changed.
 */
#include "reference_masker.h"

#include <regex>

namespace veilmark::reference {
namespace {

// Each of these characters becomes a space, one character after another; all of them map to a
// space, so the order does not change the result.
constexpr std::string_view kBlankedInOrder = ",!\"#$%&'()*/:;<=>?[\\]^`{|}~";

// Folds only ASCII A to Z. Other bytes, including those of multi-byte characters, pass through
// unchanged and the length stays the same.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::vector<std::string> SplitAt(const std::vector<std::string>& pieces, char delimiter) {
    std::vector<std::string> result;
    for (const std::string& piece : pieces) {
        std::size_t begin = 0;
        for (;;) {
            const std::size_t end = piece.find(delimiter, begin);
            // Empty pieces are kept, so "a  b" split on ' ' gives "a", "" and "b". When end is
            // npos, substr clamps the count and takes the rest.
            result.push_back(piece.substr(begin, end - begin));
            if (end == std::string::npos) {
                break;
            }
            begin = end + 1;
        }
    }
    return result;
}

}  // namespace

bool IsValidEmail(const std::string& candidate) {
    // Compiled once on first use. The pattern is anchored with ^ and $, so regex_search accepts
    // only a whole-candidate match.
    static const std::regex pattern(std::string(kAddressPattern), std::regex::ECMAScript);
    return std::regex_search(candidate, pattern);
}

std::vector<std::string> ExtractEmailToArray(std::string text, std::set<std::string>& seen) {
    for (char blanked : kBlankedInOrder) {
        for (char& c : text) {
            if (c == blanked) {
                c = ' ';
            }
        }
    }
    std::vector<std::string> pieces{text};
    for (char delimiter : {'\n', '\t', '\r', ' '}) {
        pieces = SplitAt(pieces, delimiter);
    }
    std::vector<std::string> found;
    for (std::string candidate : pieces) {
        if (candidate.find('@') == std::string::npos || candidate.find('.') == std::string::npos) {
            continue;
        }
        if (candidate.back() == '.') {
            candidate.pop_back();
        }
        // Trimming can remove the only dot, as in "a@b." becoming "a@b", so the check runs again.
        if (candidate.find('@') == std::string::npos || candidate.find('.') == std::string::npos) {
            continue;
        }
        if (!IsValidEmail(candidate)) {
            continue;
        }
        // Keys are lower-cased, so only the first spelling of an address is listed, and seen
        // carries over between calls made by the caller.
        if (seen.insert(Lower(candidate)).second) {
            found.push_back(candidate);
        }
    }
    return found;
}

std::string AnonEmail(const std::string& address, bool shortMask) {
    const std::size_t at = address.find('@');
    const std::string local = address.substr(0, at);
    const std::string domain = address.substr(at + 1);
    std::vector<std::string> labels = SplitAt({domain}, '.');
    std::string rest;
    for (std::size_t i = 1; i < labels.size(); ++i) {
        rest += labels[i];
        if (i + 1 < labels.size()) {
            rest += '.';
        }
    }
    if (shortMask) {
        return local.substr(0, 1) + std::string(local.size() - 1, '.') + "@" + domain;
    }
    return std::string(local.size(), 'x') + "@" + std::string(labels[0].size(), 'x') + "." + rest;
}

std::string ReplaceIgnoringCase(const std::string& text, const std::string& find,
                                const std::string& replacement) {
    // Matches are found in a lower-cased copy but spliced from the original; Lower keeps the
    // length, so the positions line up.
    const std::string lowerText = Lower(text);
    const std::string lowerFind = Lower(find);
    std::string result;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t hit = lowerText.find(lowerFind, begin);
        if (hit == std::string::npos) {
            return result + text.substr(begin);
        }
        result += text.substr(begin, hit - begin);
        result += replacement;
        // Searching resumes after the matched span, so a replacement is never scanned again within
        // this call.
        begin = hit + find.size();
    }
}

std::string MaskText(const std::string& text, bool shortMask) {
    std::set<std::string> seen;
    std::string masked = text;
    for (const std::string& address : ExtractEmailToArray(text, seen)) {
        masked = ReplaceIgnoringCase(masked, address, AnonEmail(address, shortMask));
    }
    return masked;
}

}  // namespace veilmark::reference
