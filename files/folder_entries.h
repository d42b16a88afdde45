#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veilmark {

// One name in a folder, with the kind the folder itself records for it.
struct FolderEntry {
    enum class Kind { Folder, RegularFile, Link, Other, Unknown };
    std::string name;
    Kind kind = Kind::Unknown;
};

// The folder's entries except "." and "..", in NameOrder. Throws std::system_error.
std::vector<FolderEntry> ReadFolderEntries(const std::string& folder);

// Letter case ignored (ASCII) first, then exact bytes: the same order on every machine, whatever
// order the file system hands the names out in.
bool NameOrder(std::string_view a, std::string_view b);

}  // namespace veilmark
