/*
 * Makes file calls fail with EACCES for listed paths by putting filters into the system call
 * table; each filter checks its path against one shared list and otherwise forwards to
 * RealSystemCalls(). open and opendir deny the path itself and anything below it, while stat,
 * lstat and access deny only what lies below.
 */
#include "tests/support/system_call_faults.h"

#include <cerrno>
#include <string_view>
#include <utility>

namespace veilmark::test {
namespace {

std::vector<std::string> denied;

// Opening the path itself, or passing through it to something inside.
bool IsDenied(std::string_view path, bool itself) {
    // Trailing slashes are dropped but a lone "/" is kept, so "/a/b/" matches "/a/b".
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    for (const std::string& locked : denied) {
        if (itself && path == locked) {
            return true;
        }
        // Checking for the slash keeps "/a/bc" from matching a locked "/a/b".
        if (path.size() > locked.size() && path.starts_with(locked) && path[locked.size()] == '/') {
            return true;
        }
    }
    return false;
}

template <class Result>
Result Deny(Result failed) {
    errno = EACCES;
    return failed;
}

int DeniedOpen(const char* path, int flags, mode_t mode) {
    return IsDenied(path, true) ? Deny(-1) : RealSystemCalls().open(path, flags, mode);
}

DIR* DeniedOpenFolder(const char* path) {
    // The type is spelled out because nullptr alone would deduce std::nullptr_t.
    return IsDenied(path, true) ? Deny<DIR*>(nullptr) : RealSystemCalls().opendir(path);
}

int DeniedStat(const char* path, struct stat* info) {
    return IsDenied(path, false) ? Deny(-1) : RealSystemCalls().stat(path, info);
}

int DeniedLinkStat(const char* path, struct stat* info) {
    return IsDenied(path, false) ? Deny(-1) : RealSystemCalls().lstat(path, info);
}

int DeniedAccess(const char* path, int mode) {
    return IsDenied(path, false) ? Deny(-1) : RealSystemCalls().access(path, mode);
}

}  // namespace

DeniedPaths::DeniedPaths(std::vector<std::string> paths) {
    // The list is shared by all filters, so only one DeniedPaths may live at a time.
    denied = std::move(paths);
    calls_->open = &DeniedOpen;
    calls_->opendir = &DeniedOpenFolder;
    calls_->stat = &DeniedStat;
    calls_->lstat = &DeniedLinkStat;
    calls_->access = &DeniedAccess;
}

DeniedPaths::~DeniedPaths() {
    denied.clear();
}

}  // namespace veilmark::test
