#pragma once

#include <string>

namespace veilmark {

// A hidden, unique name in the folder of target, for writing target's new content before it is
// moved into place: "." + name + "." + six random characters + ".tmp", the name shortened so
// that the whole stays within the platform's name limit.
std::string TemporaryNameFor(const std::string& target);

// Removes the file it was armed with when it goes out of scope, unless Keep() was called. Armed
// only once the file exists, so that it never removes a file of the same name it did not create.
class TemporaryFileGuard {
public:
    TemporaryFileGuard() = default;
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    void Arm(std::string path) noexcept {
        path_ = std::move(path);
        armed_ = true;
    }
    const std::string& path() const { return path_; }
    void Keep() { armed_ = false; }

private:
    std::string path_;
    bool armed_ = false;
};

}  // namespace veilmark
