#include "files/folder_create.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_descriptor.h"
#include "files/paths.h"
#include "files/system_calls.h"

namespace veilmark {

namespace {

bool IsExistingFolder(const std::string& path) {
    struct stat info {};
    return System().stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes each folder on the way that is missing, naming the first part that cannot be made.
void CreateEachFolderOnTheWay(const std::string& folder) {
    // Each prefix that ends before a separator is a folder on the way; the whole path is last.
    std::size_t end = folder.find_first_not_of(kSeparator);
    while (end != std::string::npos) {
        end = folder.find(kSeparator, end);
        const std::string part = folder.substr(0, end);
        if (System().mkdir(part.c_str(), 0777) != 0) {
            const int error = errno;
            // Another run (or a link to a folder) may have made it meanwhile: only a folder will
            // do.
            if (error != EEXIST || !IsExistingFolder(part)) {
                ThrowSystemError(error == EEXIST ? ENOTDIR : error, "cannot create folder " + part);
            }
        }
        if (end != std::string::npos) {
            end = folder.find_first_not_of(kSeparator, end);
        }
    }
}

}  // namespace

void CreateFolderPath(const std::string& folder) {
    // A run asks for the same few folders entry after entry: when the folder is there, one look
    // answers, not two calls for every folder on the way from the root.
    if (folder.empty() || IsExistingFolder(folder)) {
        return;
    }
    if (System().mkdir(folder.c_str(), 0777) == 0) {
        return;
    }
    if (errno == EEXIST && IsExistingFolder(folder)) {
        return;
    }
    CreateEachFolderOnTheWay(folder);
}

}  // namespace veilmark
