#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;

namespace veilmark {

// Which file a name or a descriptor leads to, whatever the path text: "a/x.txt", "./a/x.txt"
// and a hard link to it are one file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// What tells one version of a file from another. Writing to a file moves its modification time
// and every change of its content or its name moves its change time, which no one can set back,
// so a file whose state compares equal has not been touched in between.
struct FileState {
    FileIdentity identity;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    unsigned permissions = 0;  // the mode's permission bits, 07777
    bool folder = false;

    bool operator==(const FileState&) const = default;
};

// The state that the system's description of a file gives.
FileState StateFromInfo(const struct stat& info);

// The state of an open file. Throws std::system_error "cannot read file <what>: ...".
FileState StateOf(int fd, std::string_view what);
// The state of the file a path leads to (links followed); nothing when it cannot be examined.
std::optional<FileState> StateOfPath(const std::string& path);

// True when both paths lead to one existing file (same device and inode), through links or
// otherwise; false when either cannot be examined.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace veilmark
