#pragma once

#include <string>

namespace veilmark {

// A hidden, unique name in the folder of target, for writing target's new content before it is
// moved into place: "." + name + "." + six random characters + ".tmp", the name shortened so
// that the whole stays within the platform's name limit.
std::string TemporaryNameFor(const std::string& target);

// Removes the file at its path when it goes out of scope, unless Keep() was called.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string path) : path_(std::move(path)) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    const std::string& path() const { return path_; }
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

}  // namespace veilmark
