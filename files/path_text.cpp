#include "files/paths.h"

namespace veilmark {

std::string GetFileName(std::string_view path, char separator) {
    const std::size_t last = path.rfind(separator);
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string GetFolderPath(std::string_view path, char separator) {
    const std::size_t last = path.rfind(separator);
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

// A dot at the very start marks a hidden name (".profile"), not an extension.
std::string StripExtension(std::string_view nameOrPath) {
    const std::size_t dot = nameOrPath.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(nameOrPath);
    }
    return std::string(nameOrPath.substr(0, dot));
}

std::string GetExtension(std::string_view nameOrPath) {
    const std::size_t dot = nameOrPath.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return std::string(nameOrPath);
    }
    return std::string(nameOrPath.substr(dot + 1));
}

namespace {

// Each pair of separators becomes one, left to right; a replaced pair is not looked at again.
void AppendWithPairsReduced(std::string& out, std::string_view text, char separator) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator) {
            ++i;
        }
    }
}

}  // namespace

std::string FixDoubleBackslash(std::string_view path, char separator) {
    std::string fixed;
    fixed.reserve(path.size());
    if (path.empty() || path.front() != separator) {
        AppendWithPairsReduced(fixed, path, separator);
        return fixed;
    }
    // A leading pair of backslashes opens a network path and stays; on POSIX a leading run
    // means no more than one "/".
    const std::size_t leading = separator == '\\' ? 2 : 1;
    fixed.append(leading, separator);
    const std::size_t rest = path.find_first_not_of(separator);
    if (rest != std::string_view::npos) {
        AppendWithPairsReduced(fixed, path.substr(rest), separator);
    }
    return fixed;
}

}  // namespace veilmark
