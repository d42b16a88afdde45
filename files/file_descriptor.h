#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace veilmark {

// Owns one open file descriptor and closes it, quietly, when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Gives up ownership; the caller closes the descriptor.
    int Release() noexcept;
    void Reset() noexcept;

private:
    int fd_ = -1;
};

// A failure of the system, in its own words: "<what>: <strerror(error)>".
std::system_error SystemError(int error, std::string_view what);
[[noreturn]] void ThrowSystemError(int error, std::string_view what);

// True for the failures a folder walk treats as "not there for us": access denied, or the
// path vanished (or a part of it is no longer a folder).
bool IsAccessDeniedOrVanished(const std::error_code& code);

// Opens an existing regular file read-only. Anything else (a folder, a FIFO, a device, a
// socket) is refused without being read, so that a run never hangs on it.
FileDescriptor OpenRegularFileForReading(const std::string& path);

// Reads until size bytes have arrived or the file ends; returns the count. Throws.
std::size_t ReadFully(int fd, char* data, std::size_t size, std::string_view path);
// Reads up to size bytes at offset without moving the file position. Throws.
std::size_t ReadFullyAt(int fd, char* data, std::size_t size, long long offset,
                        std::string_view path);
// Writes all size bytes, or throws.
void WriteFully(int fd, const char* data, std::size_t size, std::string_view path);

}  // namespace veilmark
