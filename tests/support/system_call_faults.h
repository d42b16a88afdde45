#pragma once

#include <string>
#include <vector>

#include "files/system_calls.h"

namespace veilmark::test {

// Replaces entries of the table of system calls while it lives; the table in use before comes
// back at the end. Replace entries only while no other thread of the test makes calls.
class ReplacedSystemCalls {
public:
    ReplacedSystemCalls() : saved_(System()) {}
    ~ReplacedSystemCalls() { System() = saved_; }
    ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
    ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

    SystemCalls* operator->() const noexcept { return &System(); }

private:
    SystemCalls saved_;
};

// Paths the process may not read, as "chmod 0" makes them for everyone but the superuser, and so
// for the superuser too: opening or listing one, or reaching anything inside it, fails with
// EACCES; looking at its own attributes still works. One at a time.
class DeniedPaths {
public:
    explicit DeniedPaths(std::vector<std::string> paths);
    ~DeniedPaths();
    DeniedPaths(const DeniedPaths&) = delete;
    DeniedPaths& operator=(const DeniedPaths&) = delete;

private:
    ReplacedSystemCalls calls_;
};

}  // namespace veilmark::test
