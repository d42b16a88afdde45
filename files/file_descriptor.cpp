#include "files/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace veilmark {

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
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
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::system_error SystemError(int error, std::string_view what) {
    return std::system_error(error, std::system_category(), std::string(what));
}

void ThrowSystemError(int error, std::string_view what) {
    throw SystemError(error, what);
}

bool IsAccessDeniedOrVanished(const std::error_code& code) {
    return code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
           code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

namespace {

[[noreturn]] void RefuseNonRegular(const std::string& path, mode_t mode) {
    if (S_ISDIR(mode)) {
        ThrowSystemError(EISDIR, "cannot open file " + path);
    }
    ThrowSystemError(EINVAL, "cannot open file " + path + ", not a regular file");
}

}  // namespace

FileDescriptor OpenRegularFileForReading(const std::string& path) {
    // Looked at before opening, because opening a FIFO or a device can block or act on it;
    // looked at again after, in case the path was swapped in between.
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    if (!S_ISREG(before.st_mode)) {
        RefuseNonRegular(path, before.st_mode);
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.IsOpen()) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    struct stat after {};
    if (::fstat(fd.Get(), &after) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot open file " + path);
    }
    if (!S_ISREG(after.st_mode)) {
        RefuseNonRegular(path, after.st_mode);
    }
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

namespace {

// Fills data until it is full or the file ends; readSome(offset, count) is one read call.
template <class ReadSome>
std::size_t ReadUntilFull(std::size_t size, std::string_view path, ReadSome readSome) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = readSome(total, size - total);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ThrowSystemError(error, "cannot read file " + std::string(path));
        }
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
        return ::read(fd, data + done, count);
    });
}

std::size_t ReadFullyAt(int fd, char* data, std::size_t size, long long offset,
                        std::string_view path) {
    return ReadUntilFull(size, path, [&](std::size_t done, std::size_t count) {
        return ::pread(fd, data + done, count,
                       static_cast<off_t>(offset + static_cast<long long>(done)));
    });
}

void WriteFully(int fd, const char* data, std::size_t size, std::string_view path) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ThrowSystemError(error, "cannot write file " + std::string(path));
        }
        if (put == 0) {
            // A regular file that takes nothing has no room left.
            ThrowSystemError(ENOSPC, "cannot write file " + std::string(path));
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

}  // namespace veilmark
