#pragma once

#include <string>

namespace veilmark {

// Creates the folder and every missing folder above it, as `mkdir -p` does (the umask applies);
// folders that exist already are fine. Throws std::system_error naming the folder that could not
// be made, also when a part of the path is a file.
void CreateFolderPath(const std::string& folder);

}  // namespace veilmark
