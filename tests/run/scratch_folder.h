/*
 * Makes a private folder under the system's temporary folder for one test and deletes it with its
 * contents when the object goes, with helpers to build paths, list entries and write or read whole
 * files. Paths from operator/ are plain strings, and nothing checks that they stay inside the
 * folder.
 */
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace veilmark::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "veilmark-test.XXXXXX");
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs a writable buffer ending in a
        // null byte.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        // The thrown error carries errno and the pattern that was tried.
        if (::mkdtemp(buffer.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), pattern);
        }
        path_ = buffer.data();
    }
    ~ScratchFolder() {
        // Errors are dropped because a destructor must not throw, so a folder that cannot be
        // removed stays behind.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // The names of the folder's entries, sorted.
    std::vector<std::string> Names(const std::string& sub = {}) const {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(sub.empty() ? path_ : path_ + "/" + sub)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives no set order, so sorting makes results comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // flush also fails when the file never opened, so this one check covers both opening and
    // writing.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veilmark::testing
