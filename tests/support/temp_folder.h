#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veilmark::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing "/".
    const std::string& Path() const { return path_; }
    // Path() + "/" + relative.
    std::string operator/(std::string_view relative) const;

    // Creates (or replaces) the file at relative with exactly these bytes; returns its path.
    std::string WriteFile(std::string_view relative, std::string_view bytes) const;
    // Creates the folder at relative and any folders above it; returns its path.
    std::string MakeFolder(std::string_view relative) const;
    // The names of the entries of the folder (or of its subfolder sub), sorted.
    std::vector<std::string> Names(std::string_view sub = {}) const;

private:
    std::string path_;
};

// Creates (or replaces) the file at path with exactly these bytes.
void WriteBytes(const std::string& path, std::string_view bytes);
// The whole content of a file.
std::string ReadBytes(const std::string& path);

}  // namespace veilmark::test
