#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "files/file_state.h"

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

// A second descriptor of the open file fd, closed on exec. Throws std::system_error naming what.
FileDescriptor Duplicate(int fd, std::string_view what);

// A failure of the system, in its own words: "<what>: <strerror(error)>".
std::system_error SystemError(int error, std::string_view what);
[[noreturn]] void ThrowSystemError(int error, std::string_view what);

// True for the failures a folder walk treats as "not there for us": access denied, or the
// path vanished (or a part of it is no longer a folder).
bool IsAccessDeniedOrVanished(const std::error_code& code);

// Opens an existing regular file read-only. Anything else (a folder, a FIFO, a device, a
// socket) is refused without being read, so that a run never hangs on it. With opened, also
// gives the state of the open file, as the check of its kind saw it.
FileDescriptor OpenRegularFileForReading(const std::string& path, FileState* opened = nullptr);

// Thrown when a stop request ends a wait for a descriptor that is not ready (a pipe, a terminal).
struct WaitStopped {};

// Waits until fd is ready for events (poll's), looking at stop at least every tenth of a second:
// a signal that arrives just before a blocking call would otherwise go unnoticed. Throws
// WaitStopped, or std::system_error naming what.
void WaitUntilReady(int fd, short events, const std::atomic<bool>& stop, std::string_view what);

// Reads whatever fd gives, up to size bytes; 0 at the end. With stop, waits as WaitUntilReady.
// Throws std::system_error "cannot read file <path>: ...".
std::size_t ReadSome(int fd, char* data, std::size_t size, std::string_view path,
                     const std::atomic<bool>* stop = nullptr);
// Opens the file of fd once more, with a read position of its own, through the system's table
// of open files; not open when the system has none (no /proc). Throws std::system_error.
FileDescriptor ReopenForReading(int fd, std::string_view what);

// Reads until size bytes have arrived or the file ends; returns the count. Throws.
std::size_t ReadFully(int fd, char* data, std::size_t size, std::string_view path);
// Reads up to size bytes at offset without moving the file position. Throws.
std::size_t ReadFullyAt(int fd, char* data, std::size_t size, long long offset,
                        std::string_view path);
// Writes all size bytes, or throws std::system_error "cannot write file <path>: ..." (EPIPE
// when the reader of a pipe went away). With stop, waits as WaitUntilReady before each write.
void WriteFully(int fd, const char* data, std::size_t size, std::string_view path,
                const std::atomic<bool>* stop = nullptr);

// Removes the name path; never reports a failure (for cleaning up).
void RemoveQuietly(const std::string& path) noexcept;

}  // namespace veilmark
