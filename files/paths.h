#pragma once

#include <string>
#include <string_view>

namespace veilmark {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Pure text operations on paths; the separator is a parameter so that both conventions test.
std::string GetFileName(std::string_view path, char separator = kSeparator);
std::string GetFolderPath(std::string_view path, char separator = kSeparator);
std::string StripExtension(std::string_view nameOrPath);
std::string GetExtension(std::string_view nameOrPath);
std::string FixDoubleBackslash(std::string_view path, char separator = kSeparator);

// True for an existing regular file (links followed); false for folders, FIFOs, sockets,
// devices and missing paths.
bool FileExists(const std::string& path);
// True for an existing folder (links followed); false on any failure.
bool IsFolder(const std::string& path);
// Deletes the file if it can, read-only ones included; never reports a failure.
void KillFile(const std::string& path);

// True when the name holds a character the folder scan refuses: below 32, 127 to 159, or "?".
bool HasInvalidChars(std::string_view utf8Name);

// Attribute values as the folder scan and the adders use them.
namespace attr {
inline constexpr unsigned kHidden = 2;
inline constexpr unsigned kSystem = 4;
inline constexpr unsigned kDirectory = 16;
inline constexpr unsigned kArchive = 32;
inline constexpr unsigned kAlias = 1024;
}  // namespace attr

// The path's attributes: read where the platform keeps them; on POSIX hidden for a name
// beginning with ".", directory for folders, archive for regular files, alias for symbolic
// links, never system. Throws std::system_error when the path cannot be examined.
unsigned FileAttributes(const std::string& path);

}  // namespace veilmark
