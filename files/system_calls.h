#pragma once

#include <dirent.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace veilmark {

// Every call files/ makes to the system goes through this table, so that a test can make one
// fail (a short read, EINTR, a failing close, an unreadable file even for the superuser) and
// check what the user is told. A call costs one indirect jump, never one per byte.
struct SystemCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*read)(int fd, void* data, std::size_t size);
    ssize_t (*pread)(int fd, void* data, std::size_t size, off_t offset);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
    int (*close)(int fd);
    off_t (*lseek)(int fd, off_t offset, int whence);
    int (*fcntl)(int fd, int command, int argument);
    int (*poll)(pollfd* entries, nfds_t count, int milliseconds);
    int (*fadvise)(int fd, off_t offset, off_t length, int advice);
    int (*stat)(const char* path, struct stat* info);
    int (*lstat)(const char* path, struct stat* info);
    int (*fstat)(int fd, struct stat* info);
    int (*access)(const char* path, int mode);
    int (*mkdir)(const char* path, mode_t mode);
    int (*mkostemp)(char* pattern, int flags);
    int (*unlink)(const char* path);
    int (*rename)(const char* from, const char* to);
    int (*linkat)(int fromFolder, const char* from, int toFolder, const char* to, int flags);
    DIR* (*opendir)(const char* path);
    dirent* (*readdir)(DIR* folder);
    int (*closedir)(DIR* folder);
    void* (*mmap)(void* place, std::size_t size, int protection, int flags, int fd, off_t offset);
    int (*munmap)(void* place, std::size_t size);
    int (*madvise)(void* place, std::size_t size, int advice);
    // posix_fallocate: returns the error number itself, 0 when the space is reserved.
    int (*reserve)(int fd, off_t offset, off_t length);
    // Linux's fallocate, for punching holes.
    int (*fallocate)(int fd, int mode, off_t offset, off_t length);
    long (*sysconf)(int name);
};

// The system's own calls.
const SystemCalls& RealSystemCalls() noexcept;

// The table in use: the system's own unless a test replaced entries.
SystemCalls& System() noexcept;

}  // namespace veilmark
