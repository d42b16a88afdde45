/*
 * Builds the table of the system's own entry points and keeps one writable copy of it, which
 * System() hands out so that a test can swap single entries; RealSystemCalls() returns the
 * untouched table to restore them from.
 */
#include "files/system_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdio>

namespace veilmark {
namespace {

// open and fcntl take their last argument through "...": fixed forms make them fit the table.
int OpenFile(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}

int ControlFile(int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
}

// Designated initializers must follow the member order of SystemCalls; a member left out would be
// a null pointer.
constexpr SystemCalls kRealCalls{
    .open = &OpenFile,
    .read = &::read,
    .pread = &::pread,
    .write = &::write,
    .pwrite = &::pwrite,
    .close = &::close,
    .lseek = &::lseek,
    .fcntl = &ControlFile,
    .poll = &::poll,
    .fadvise = &::posix_fadvise,
    .stat = &::stat,
    .lstat = &::lstat,
    .fstat = &::fstat,
    .access = &::access,
    .mkdir = &::mkdir,
    .mkostemp = &::mkostemp,
    .unlink = &::unlink,
    .rename = &::rename,
    .linkat = &::linkat,
    .opendir = &::opendir,
    .readdir = &::readdir,
    .closedir = &::closedir,
    .mmap = &::mmap,
    .munmap = &::munmap,
    .madvise = &::madvise,
    .reserve = &::posix_fallocate,
    .fallocate = &::fallocate,
    .sysconf = &::sysconf,
};

// A copy, so replacing an entry here never changes kRealCalls.
SystemCalls calls = kRealCalls;

}  // namespace

const SystemCalls& RealSystemCalls() noexcept {
    return kRealCalls;
}

SystemCalls& System() noexcept {
    return calls;
}

}  // namespace veilmark
