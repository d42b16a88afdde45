#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/file_descriptor.h"
#include "files/file_info.h"
#include "files/paths.h"
#include "files/system_calls.h"

namespace veilmark {

bool FileExists(const std::string& path) {
    struct stat info {};
    return System().stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return System().stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void KillFile(const std::string& path) {
    // POSIX needs no read-only mark cleared: removing a name is a right of its folder. A folder
    // is never removed through here.
    System().unlink(path.c_str());
}

unsigned DeriveAttributes(std::string_view name, bool isLink, bool isFolder, bool isRegular) {
    unsigned attributes = 0;
    if (name.starts_with('.') && name != "." && name != "..") {
        attributes |= attr::kHidden;
    }
    if (isFolder) {
        attributes |= attr::kDirectory;
    }
    if (isRegular) {
        attributes |= attr::kArchive;
    }
    if (isLink) {
        attributes |= attr::kAlias;
    }
    return attributes;
}

unsigned FileAttributes(const std::string& path) {
    struct stat own {};
    if (System().lstat(path.c_str(), &own) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot read the attributes of " + path);
    }
    struct stat target = own;
    const bool isLink = S_ISLNK(own.st_mode);
    // A link that leads nowhere is an alias and nothing else.
    if (isLink && System().stat(path.c_str(), &target) != 0) {
        target = own;
    }
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == kSeparator) {
        trimmed.remove_suffix(1);
    }
    const std::string name = GetFileName(trimmed);
    return DeriveAttributes(name, isLink, S_ISDIR(target.st_mode), S_ISREG(target.st_mode));
}

}  // namespace veilmark
