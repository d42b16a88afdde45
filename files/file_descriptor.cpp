/*
 * Wraps POSIX descriptors and the calls on them: an owning FileDescriptor, conversion of errno
 * into std::system_error, and open, read and write helpers that retry interrupted calls. Reads and
 * writes given a stop flag poll before each call, so a wait on a pipe or terminal can be abandoned
 * by throwing WaitStopped; callers that pass no flag block in the call. Opening for reading checks
 * the file's kind both before and after the open, so it returns only a regular file, and the same
 * one it looked at.
 */
#include "files/file_descriptor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "files/system_calls.h"

namespace veilmark {

// The moved-from object is left at -1, so its destructor closes nothing.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // A self-move is skipped, because Reset would otherwise close the descriptor that is being
    // kept.
    if (this != &other) {
        Reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int FileDescriptor::Release() noexcept {
    return std::exchange(fd_, -1);
}

void FileDescriptor::Reset() noexcept {
    // Any negative value means no descriptor, so Reset on an empty or released object does
    // nothing; the result of close is ignored.
    if (fd_ >= 0) {
        System().close(fd_);
        fd_ = -1;
    }
}

FileDescriptor Duplicate(int fd, std::string_view what) {
    // The lowest free descriptor is taken with close-on-exec set in the same call, so an exec on
    // another thread cannot inherit it.
    FileDescriptor copy(System().fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (!copy.IsOpen()) {
        // errno is copied before any other call can overwrite it.
        const int error = errno;
        ThrowSystemError(error, what);
    }
    return copy;
}

std::system_error SystemError(int error, std::string_view what) {
    return std::system_error(error, std::system_category(), std::string(what));
}

void ThrowSystemError(int error, std::string_view what) {
    throw SystemError(error, what);
}

bool IsAccessDeniedOrVanished(const std::error_code& code) {
    // The codes are compared as error conditions, so a system-category code matches by its errno
    // value.
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

namespace {

[[noreturn]] void RefuseNonRegular(const std::string& path, mode_t mode) {
    // A folder gets EISDIR; every other non-regular kind gets EINVAL with its own wording.
    if (S_ISDIR(mode)) {
        ThrowSystemError(EISDIR, "cannot open file " + path);
    }
    ThrowSystemError(EINVAL, "cannot open file " + path + ", not a regular file");
}

}  // namespace

FileDescriptor OpenRegularFileForReading(const std::string& path, FileState* opened) {
    // Looked at before opening, because opening a FIFO or a device can block or act on it;
    // looked at again after, in case the path was swapped in between.
    struct stat before {};
    if (System().stat(path.c_str(), &before) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    if (!S_ISREG(before.st_mode)) {
        RefuseNonRegular(path, before.st_mode);
    }
    // O_NONBLOCK keeps the open from hanging if a FIFO took the name after the stat, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    FileDescriptor fd(System().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
    if (!fd.IsOpen()) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    struct stat after {};
    if (System().fstat(fd.Get(), &after) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    if (!S_ISREG(after.st_mode)) {
        RefuseNonRegular(path, after.st_mode);
    }
    // Device and inode together identify a file. A different pair means the name now points
    // elsewhere, even if that file is also regular.
    if (before.st_dev != after.st_dev || before.st_ino != after.st_ino) {
        // Another file took the name between the look and the open.
        throw std::runtime_error("cannot open file " + path +
                                 ": the file was replaced while it was being opened");
    }
    // O_NONBLOCK is the only status flag the open set, so clearing them all clears just it.
    System().fcntl(fd.Get(), F_SETFL, 0);
    if (opened != nullptr) {
        *opened = StateFromInfo(after);
    }
    return fd;
}

FileDescriptor ReopenForReading(int fd, std::string_view what) {
    // Opening the /proc link creates a new open file description with its own offset, whereas
    // Duplicate shares the original one.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    FileDescriptor again(System().open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY, 0));
    if (!again.IsOpen()) {
        const int error = errno;
        // ENOENT with no /proc/self/fd at all means the system has no such table, and the unopened
        // descriptor is returned. Any other failure, including ENOENT when the table exists,
        // throws.
        if (error == ENOENT && System().access("/proc/self/fd", F_OK) != 0) {
            return again;
        }
        ThrowSystemError(error, "cannot open file " + std::string(what));
    }
    return again;
}

namespace {

constexpr int kStopCheckMilliseconds = 100;

}  // namespace

void WaitUntilReady(int fd, short events, const std::atomic<bool>& stop, std::string_view what) {
    for (;;) {
        // Checked before every poll, so each call from ReadSome or WriteFully looks at stop even
        // when the descriptor is always ready.
        if (stop.load()) {
            throw WaitStopped{};
        }
        pollfd entry{fd, events, 0};
        // A timeout (0) or EINTR loops back to check stop again, so each round waits at most 100
        // ms.
        const int ready = System().poll(&entry, 1, kStopCheckMilliseconds);
        if (ready > 0) {
            return;
        }
        if (ready < 0 && errno != EINTR) {
            const int error = errno;
            ThrowSystemError(error, std::string(what));
        }
    }
}

std::size_t ReadSome(int fd, char* data, std::size_t size, std::string_view path,
                     const std::atomic<bool>* stop) {
    for (;;) {
        if (stop != nullptr) {
            WaitUntilReady(fd, POLLIN, *stop, "cannot read file " + std::string(path));
        }
        const ssize_t got = System().read(fd, data, size);
        // A result of 0 is passed on as the end of the file.
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        // EAGAIN comes from a nonblocking descriptor. With stop, the loop polls again; without it,
        // EAGAIN is thrown as an error.
        if (errno == EINTR || (errno == EAGAIN && stop != nullptr)) {
            continue;
        }
        const int error = errno;
        ThrowSystemError(error, "cannot read file " + std::string(path));
    }
}

namespace {

// Fills data until it is full or the file ends; readSome(offset, count) is one read call.
template <class ReadSome>
std::size_t ReadUntilFull(std::size_t size, std::string_view path, ReadSome readSome) {
    std::size_t total = 0;
    while (total < size) {
        // done places each read right after the bytes already received. For example, a request for
        // 10 bytes might read 6 and then the remaining 4.
        const ssize_t got = readSome(total, size - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ThrowSystemError(error, "cannot read file " + std::string(path));
        }
        // Fewer than size bytes come back only when the file ends early; for example, 10 asked, 6
        // read, then 0 gives 6.
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

std::size_t ReadFully(int fd, char* data, std::size_t size, std::string_view path) {
    return ReadUntilFull(size, path, [&](std::size_t done, std::size_t count) {
        return System().read(fd, data + done, count);
    });
}

std::size_t ReadFullyAt(int fd, char* data, std::size_t size, long long offset,
                        std::string_view path) {
    return ReadUntilFull(size, path, [&](std::size_t done, std::size_t count) {
        // The offset advances by the bytes already read, and pread leaves the descriptor's own
        // position untouched.
        return System().pread(fd, data + done, count,
                              static_cast<off_t>(offset + static_cast<long long>(done)));
    });
}

void WriteFully(int fd, const char* data, std::size_t size, std::string_view path,
                const std::atomic<bool>* stop) {
    while (size > 0) {
        if (stop != nullptr) {
            WaitUntilReady(fd, POLLOUT, *stop, "cannot write file " + std::string(path));
        }
        const ssize_t put = System().write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR || (errno == EAGAIN && stop != nullptr)) {
                continue;
            }
            const int error = errno;
            ThrowSystemError(error, "cannot write file " + std::string(path));
        }
        if (put == 0) {
            // A regular file that takes nothing has no room left.
            ThrowSystemError(ENOSPC, "cannot write file " + std::string(path));
        }
        // A partial write moves data forward; for example, 100 asked and 60 written leaves 40 for
        // the next call.
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void RemoveQuietly(const std::string& path) noexcept {
    // The result of unlink and any errno it sets are ignored.
    System().unlink(path.c_str());
}

}  // namespace veilmark
