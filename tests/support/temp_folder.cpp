/*
 * Creates, fills, lists and deletes test folders under the system's temporary folder, and reads
 * and writes whole files as bytes. Paths are joined as plain strings below the folder made in the
 * constructor. Before deleting, the destructor reopens locked subfolders so that removal can reach
 * them.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace veilmark::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veilmark-test-XXXXXX");
    // mkdtemp replaces the XXXXXX in place, writing into the string's own null-terminated buffer.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::system_category(), "mkdtemp");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Folders a test locked must be opened again before they can be emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Each folder is set to 0700 when the iterator reaches it, before incrementing descends
        // into it, so a locked folder can still be listed. Links are skipped so that a link to a
        // folder outside is not changed.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            ::chmod(it->path().c_str(), 0700);
        }
    }
    // Errors are ignored since a destructor must not throw.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view relative) const {
    return path_ + "/" + std::string(relative);
}

std::string TempFolder::WriteFile(std::string_view relative, std::string_view bytes) const {
    const std::string path = *this / relative;
    // Parents are made first, so "a/b/f.txt" works in an empty folder; a failure throws.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteBytes(path, bytes);
    return path;
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
    const std::string path = *this / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::vector<std::string> TempFolder::Names(std::string_view sub) const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(sub.empty() ? path_ : *this / sub)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open fails here too, so one check covers opening and writing.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace veilmark::test
