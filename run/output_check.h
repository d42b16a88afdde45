#pragma once

#include <string>

namespace veilmark {

// Throws when output cannot take a masked copy of input: when it names the input itself (through
// links or otherwise), whose place a result must never take, or a folder.
void EnsureOutputCanBeWritten(const std::string& input, const std::string& output);

}  // namespace veilmark
