#pragma once

#include <string_view>

namespace veilmark {

// True when the name matches the pattern as Windows users expect: "*" any run of characters,
// "?" one character, ASCII letter case ignored, and a trailing ".*" that may also match no
// extension at all (so "*.*" matches every name, with a dot or without).
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace veilmark
