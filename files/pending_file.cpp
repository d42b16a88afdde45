#include "files/pending_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

#include "files/folder_entries.h"
#include "files/paths.h"
#include "files/system_calls.h"

namespace veilmark {
namespace {

constexpr int kNameAttempts = 100;
constexpr std::size_t kNameLimit = 255;  // bytes of one file name, NAME_MAX here
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandomChars = 6;
constexpr std::string_view kRandomAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Cuts a UTF-8 name to at most limit bytes without splitting a character.
std::string_view ShortenUtf8(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) {
        return name;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// The part of a temporary name of target before its random characters: "." + name + ".".
std::string TemporaryPrefixFor(const std::string& target) {
    const std::size_t room = kNameLimit - 2 - kRandomChars - kSuffix.size();
    std::string prefix = ".";
    prefix += ShortenUtf8(GetFileName(target), room);
    prefix += '.';
    return prefix;
}

std::string FolderOf(const std::string& path) {
    std::string folder = GetFolderPath(path);
    return folder.empty() ? std::string(".") : folder;
}

// True where the file system (or the kernel) cannot create a file without a name; the
// caller then names it.
bool UnnamedRefused(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Giving an unnamed file a name goes through its descriptor's entry in /proc, which a system
// without /proc lacks.
bool CanNameUnnamedFiles() {
    static const bool available = System().access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Whether the system lets a process name an unnamed file it opened by its descriptor alone; until
// it has refused once, that is tried first, as it walks no path through /proc.
std::atomic<bool> namingByDescriptorRefused{false};

// Gives the unnamed file fd the name name: 0, or -1 with errno set.
int NameUnnamedFile(int fd, const std::string& name) {
    if (!namingByDescriptorRefused.load(std::memory_order_relaxed)) {
        if (System().linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
            return 0;
        }
        const int error = errno;
        // Only the system's refusal to name by descriptor is worth the way through /proc.
        if (error != ENOENT && error != EPERM && error != EINVAL) {
            errno = error;
            return -1;
        }
    }
    const std::string self = DescriptorPath(fd);
    const int result =
        System().linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (result == 0) {
        namingByDescriptorRefused.store(true, std::memory_order_relaxed);
    }
    return result;
}

bool IsTemporaryOf(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + kRandomChars + kSuffix.size() ||
        !entry.starts_with(prefix) || !entry.ends_with(kSuffix)) {
        return false;
    }
    for (const char c : entry.substr(prefix.size(), kRandomChars)) {
        if (kRandomAlphabet.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string TemporaryNameFor(const std::string& target) {
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kRandomAlphabet.size() - 1);

    std::string temp = GetFolderPath(target);
    temp += TemporaryPrefixFor(target);
    for (std::size_t i = 0; i < kRandomChars; ++i) {
        temp += kRandomAlphabet[pick(random)];
    }
    temp += kSuffix;
    return temp;
}

PendingFile::PendingFile(std::string target, unsigned mode, Naming naming)
    : target_(std::move(target)) {
    const std::string what = "cannot create file " + target_;
    if (naming == Naming::UnnamedWherePossible && CanNameUnnamedFiles()) {
        fd_ = FileDescriptor(System().open(FolderOf(target_).c_str(),
                                           O_TMPFILE | O_WRONLY | O_CLOEXEC,
                                           static_cast<mode_t>(mode)));
        if (fd_.IsOpen()) {
            unnamed_ = true;
            return;
        }
        const int error = errno;
        if (!UnnamedRefused(error)) {
            ThrowSystemError(error, what);
        }
    }
    for (int attempt = 1;; ++attempt) {
        std::string name = TemporaryNameFor(target_);
        fd_ = FileDescriptor(System().open(name.c_str(),
                                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                                           static_cast<mode_t>(mode)));
        if (fd_.IsOpen()) {
            temporary_ = std::move(name);
            return;
        }
        const int error = errno;
        if (error != EEXIST || attempt == kNameAttempts) {
            // The hidden name means nothing to the user; the result is what failed.
            ThrowSystemError(error, what);
        }
    }
}

PendingFile::~PendingFile() {
    if (!temporary_.empty()) {
        RemoveQuietly(temporary_);
    }
}

FileDescriptor PendingFile::OpenForWriting() const {
    return Duplicate(fd_.Get(), "cannot write file " + target_);
}

FileState PendingFile::State() const {
    return StateOf(fd_.Get(), target_);
}

void PendingFile::Place() {
    const std::string what = "cannot write file " + target_;
    // Only a file system that refuses unnamed files leaves stale temporaries as a rule.
    const bool namedWhileWritten = !unnamed_;
    if (unnamed_) {
        if (NameUnnamedFile(fd_.Get(), target_) == 0) {
            unnamed_ = false;
            return;
        }
        const int error = errno;
        if (error != EEXIST) {
            ThrowSystemError(error, what);
        }
        // An earlier file holds the name: the new one gets a hidden name of its own first, so
        // that one rename can take the earlier one's place.
        for (int attempt = 1;; ++attempt) {
            std::string name = TemporaryNameFor(target_);
            if (NameUnnamedFile(fd_.Get(), name) == 0) {
                temporary_ = std::move(name);
                unnamed_ = false;
                break;
            }
            const int linkError = errno;
            if (linkError != EEXIST || attempt == kNameAttempts) {
                ThrowSystemError(linkError, what);
            }
        }
    }
    if (System().rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        ThrowSystemError(error, what);
    }
    temporary_.clear();
    if (namedWhileWritten) {
        RemoveStaleTemporaries();
    }
}

bool PendingFile::PlaceWhereFree() noexcept {
    if (!unnamed_ || NameUnnamedFile(fd_.Get(), target_) != 0) {
        return false;
    }
    unnamed_ = false;
    return true;
}

void PendingFile::RemoveStaleTemporaries() const noexcept {
    const std::string prefix = TemporaryPrefixFor(target_);
    const std::string folder = FolderOf(target_);
    std::vector<std::string> stale;
    try {
        for (const FolderEntry& entry : ReadFolderEntries(folder)) {
            if (IsTemporaryOf(entry.name, prefix)) {
                stale.push_back(entry.name);
            }
        }
    } catch (...) {
        return;  // a folder that cannot be listed keeps what it holds
    }
    const std::string base = GetFolderPath(target_);
    for (const std::string& name : stale) {
        RemoveQuietly(base + name);
    }
}

FileDescriptor CreateScratchFile(const std::string& folder) {
    FileDescriptor fd(System().open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.IsOpen()) {
        return fd;
    }
    int error = errno;
    if (!UnnamedRefused(error)) {
        ThrowSystemError(error, "cannot create a temporary file in " + folder);
    }
    std::string name = folder;
    if (!name.empty() && name.back() != kSeparator) {
        name += kSeparator;
    }
    name += ".veilmark.XXXXXX";
    fd = FileDescriptor(System().mkostemp(name.data(), O_CLOEXEC));
    if (!fd.IsOpen()) {
        error = errno;
        ThrowSystemError(error, "cannot create a temporary file in " + folder);
    }
    RemoveQuietly(name);
    return fd;
}

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace veilmark
