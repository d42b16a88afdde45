/*
 * Turns the system's description of a file into a FileState, either from an open descriptor or
 * from a path. StateFromInfo does the copying; StateOf throws on failure while StateOfPath answers
 * nothing, and IsSameFile compares only the device and inode of its two lookups.
 */
#include "files/file_state.h"

#include <sys/stat.h>

#include <cerrno>

#include "files/file_descriptor.h"
#include "files/system_calls.h"

namespace veilmark {
FileState StateFromInfo(const struct stat& info) {
    FileState state;
    state.identity = {static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
    state.size = static_cast<std::int64_t>(info.st_size);
    state.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    state.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    state.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    state.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    // Masking with 07777 keeps the permission, set-user, set-group and sticky bits and drops the
    // type bits, so a regular file's mode 0100644 gives 0644.
    state.permissions = static_cast<unsigned>(info.st_mode) & 07777u;
    state.folder = S_ISDIR(info.st_mode);
    return state;
}

FileState StateOf(int fd, std::string_view what) {
    struct stat info {};
    if (System().fstat(fd, &info) != 0) {
        // errno is saved before the message string is built, since that work may change it.
        const int error = errno;
        ThrowSystemError(error, "cannot read file " + std::string(what));
    }
    return StateFromInfo(info);
}

std::optional<FileState> StateOfPath(const std::string& path) {
    struct stat info {};
    if (System().stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return StateFromInfo(info);
}

bool IsSameFile(const std::string& a, const std::string& b) {
    const std::optional<FileState> first = StateOfPath(a);
    const std::optional<FileState> second = StateOfPath(b);
    return first && second && first->identity == second->identity;
}

}  // namespace veilmark
