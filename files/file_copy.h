#pragma once

#include <string>

namespace veilmark {

// Copies the regular file from to the path to, whole or not at all: no one sees the copy under
// to until it is complete, and an earlier file there stays until then. The copy takes the
// source's permission bits (the umask applies). Throws std::system_error naming the file that
// failed.
void CopyFileWhole(const std::string& from, const std::string& to);

}  // namespace veilmark
