#pragma once

#include <string_view>

#include "engine/code_units.h"

namespace veilmark::detail {

// Puts an ASCII mask over the units of an occurrence of the same length.
template <CodeUnit Unit>
void WriteMask(Unit* target, std::string_view mask) {
    for (char c : mask) {
        *target++ = static_cast<Unit>(static_cast<unsigned char>(c));
    }
}

}  // namespace veilmark::detail
