#pragma once

#include <string>

namespace veilmark {

// True when both paths name one existing file (same device and inode), through links or
// otherwise; false when either cannot be examined.
bool IsSameFile(const std::string& a, const std::string& b);

// Throws when output names the input itself, so that neither deleting an old output nor moving a
// new one into place can touch the input.
void EnsureOutputIsNotInput(const std::string& input, const std::string& output);

}  // namespace veilmark
