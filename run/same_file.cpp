/*
 * Compares two paths by the device and inode that stat reports, so a link or another spelling of
 * one file counts as that file, and refuses an output that is its input.
 */
#include "run/same_file.h"

#include <sys/stat.h>

#include <stdexcept>

namespace veilmark {

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) {
        return false;
    }
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void EnsureOutputIsNotInput(const std::string& input, const std::string& output) {
    if (IsSameFile(input, output)) {
        throw std::runtime_error("cannot write file " + output + ": it is the input file itself");
    }
}

}  // namespace veilmark
