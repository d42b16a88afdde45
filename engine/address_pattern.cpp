// The address pattern, matched by hand: the pattern is a plain regular language whose parts are
// each decided by one scan, so no backtracking engine is needed for an exact yes/no.

#include "engine/detail/char_class.h"
#include "engine/scanner.h"

namespace veilmark {
namespace {

using detail::HasClass;
using detail::Is;

template <CodeUnit Unit>
using View = std::basic_string_view<Unit>;

// A decimal number from 0 to 255 written without leading zeros.
template <CodeUnit Unit>
bool IsOctet(View<Unit> text) {
    for (Unit unit : text) {
        if (!HasClass(unit, detail::kDigit)) {
            return false;
        }
    }
    auto digit = [&](std::size_t i) { return static_cast<int>(UnitValue(text[i]) - U'0'); };
    switch (text.size()) {
        case 1:
            return true;
        case 2:
            return digit(0) != 0;
        case 3: {
            const int value = digit(0) * 100 + digit(1) * 10 + digit(2);
            return digit(0) != 0 && value <= 255;
        }
        default:
            return false;
    }
}

// What follows the domain's last dot: a top-level label of two or more letters, or an octet
// closed by "]".
template <CodeUnit Unit>
bool IsDomainEnd(View<Unit> tail) {
    if (tail.size() >= 2 && Is(tail.back(), U']')) {
        return IsOctet(tail.substr(0, tail.size() - 1));
    }
    if (tail.size() < 2) {
        return false;
    }
    for (Unit unit : tail) {
        if (!HasClass(unit, detail::kLetter)) {
            return false;
        }
    }
    return true;
}

// One or more labels of letters, digits and "-", each followed by "." (the text ends in ".").
template <CodeUnit Unit>
bool IsLabelsWithDots(View<Unit> head) {
    bool labelEmpty = true;
    for (Unit unit : head) {
        if (Is(unit, U'.')) {
            if (labelEmpty) {
                return false;
            }
            labelEmpty = true;
        } else if (HasClass(unit, detail::kLabelChar)) {
            labelEmpty = false;
        } else {
            return false;
        }
    }
    return !head.empty();
}

// "[" and three octets, each followed by "." (the text ends in ".").
template <CodeUnit Unit>
bool IsBracketedOctets(View<Unit> head) {
    if (head.empty() || !Is(head.front(), U'[')) {
        return false;
    }
    head.remove_prefix(1);
    for (int octet = 0; octet < 3; ++octet) {
        std::size_t dot = 0;
        while (dot < head.size() && !Is(head[dot], U'.')) {
            ++dot;
        }
        if (dot == head.size() || !IsOctet(head.substr(0, dot))) {
            return false;
        }
        head.remove_prefix(dot + 1);
    }
    return head.empty();
}

}  // namespace

template <CodeUnit Unit>
bool IsValidEmail(View<Unit> candidate) {
    // The local part's classes exclude "@", so the first unit outside them must be the one "@".
    if (candidate.empty() || !HasClass(candidate.front(), detail::kLocalFirst)) {
        return false;
    }
    std::size_t at = 1;
    while (at < candidate.size() && HasClass(candidate[at], detail::kLocalChar)) {
        ++at;
    }
    if (at == candidate.size() || !Is(candidate[at], U'@')) {
        return false;
    }
    const View<Unit> domain = candidate.substr(at + 1);
    // Neither ending holds a dot, so the domain splits at its last dot.
    std::size_t lastDot = domain.size();
    while (lastDot > 0 && !Is(domain[lastDot - 1], U'.')) {
        --lastDot;
    }
    if (lastDot == 0) {
        return false;
    }
    const View<Unit> head = domain.substr(0, lastDot);
    return IsDomainEnd(domain.substr(lastDot)) &&
           (IsLabelsWithDots(head) || IsBracketedOctets(head));
}

template bool IsValidEmail<char>(View<char>);
template bool IsValidEmail<char16_t>(View<char16_t>);
template bool IsValidEmail<char32_t>(View<char32_t>);

}  // namespace veilmark
