#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "engine/code_units.h"

namespace veilmark {

// Reads a text's units again from where they stand: [offset, offset + count) into units, fewer
// only where the text ends. Offsets count from the first unit of what it reads (the file's).
template <CodeUnit Unit>
using UnitSource = std::function<std::size_t(std::uint64_t offset, Unit* units, std::size_t count)>;

// A text read again differs from the text as it was first read.
struct TextChanged : std::runtime_error {
    TextChanged() : std::runtime_error("the text changed while it was being listed") {}
};

}  // namespace veilmark
