#pragma once

#include <string_view>

namespace veilmark {

// The attribute value POSIX gives a directory entry: hidden for a name beginning with ".",
// directory, archive for a regular file, alias for a symbolic link; never system.
unsigned DeriveAttributes(std::string_view name, bool isLink, bool isFolder, bool isRegular);

}  // namespace veilmark
