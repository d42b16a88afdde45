/*
 * Builds a chain of 200-letter folders below top until the summed path length reaches PATH_MAX.
 * Each folder is made relative to an open descriptor of its parent, and the chain is removed
 * deepest first.
 */
#include "tests/support/too_deep_chain.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace veilmark::test {

namespace {

const std::string kName(200, 'd');

int OpenFolder(int at, const char* path) {
    const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw std::system_error(errno, std::system_category(), "openat");
    }
    return fd;
}

}  // namespace

TooDeepChain::TooDeepChain(const std::string& top) {
    int fd = OpenFolder(AT_FDCWD, top.c_str());
    std::size_t length = top.size();
    try {
        while (length < PATH_MAX) {
            if (::mkdirat(fd, kName.c_str(), 0700) != 0) {
                throw std::system_error(errno, std::system_category(), "mkdirat");
            }
            fds_.push_back(fd);
            // It is cleared before the next open so that, if that open throws, the catch does not
            // close a descriptor fds_ already holds.
            fd = -1;  // owned by fds_ now
            fd = OpenFolder(fds_.back(), kName.c_str());
            // Each level adds a slash and 200 letters: with a 10-byte top and PATH_MAX of 4096,
            // the loop ends after 21 folders at 4231.
            length += 1 + kName.size();
        }
    } catch (...) {
        if (fd >= 0) {
            ::close(fd);
        }
        RemoveAll();
        throw;
    }
    ::close(fd);
}

TooDeepChain::~TooDeepChain() {
    RemoveAll();
}

void TooDeepChain::RemoveAll() {
    // Going deepest first means each folder is already empty when its parent's descriptor removes
    // it.
    for (auto it = fds_.rbegin(); it != fds_.rend(); ++it) {
        ::unlinkat(*it, kName.c_str(), AT_REMOVEDIR);
        ::close(*it);
    }
    fds_.clear();
}

}  // namespace veilmark::test
