#pragma once

#include <cstddef>
#include <span>

#include "engine/text_masker.h"

namespace veilmark::detail {

// MaskText with a bound on the tokens it notes for its second pass; past the bound it reads the
// rest of the text again instead. Open for tests of that path.
template <CodeUnit Unit>
MaskCounts MaskTextNoting(std::span<Unit> text, MaskMode mode, Reporter& reporter,
                          std::size_t notedTokens);

}  // namespace veilmark::detail
