/*
 * Builds hidden temporary names beside a target and removes an armed temporary file when its guard
 * ends. Each name joins the folder, a dot, the target's name cut to fit, a dot, random letters and
 * digits, and the suffix.
 */
#include "run/temporary_file.h"

#include <unistd.h>

#include <random>
#include <string_view>

#include "files/paths.h"

namespace veilmark {
namespace {

constexpr std::size_t kNameLimit = 255;  // bytes of one file name, NAME_MAX here
constexpr std::string_view kSuffix = ".tmp";
constexpr std::size_t kRandomChars = 6;

// Cuts a UTF-8 name to at most limit bytes without splitting a character.
std::string_view ShortenUtf8(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) {
        return name;
    }
    std::size_t end = limit;
    // Steps back over UTF-8 continuation bytes so the cut falls before a character's first byte.
    // For example, "abcdé" is 6 bytes; with limit 5, name[5] is a continuation byte of é, so end
    // becomes 4 and "abcd" is kept.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

}  // namespace

std::string TemporaryNameFor(const std::string& target) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);

    const std::string name = GetFileName(target);
    // 255 − 2 dots − 6 random − 4 suffix leaves 243 bytes for the name.
    const std::size_t room = kNameLimit - 2 - kRandomChars - kSuffix.size();
    std::string temp = GetFolderPath(target);
    temp += '.';
    temp += ShortenUtf8(name, room);
    temp += '.';
    for (std::size_t i = 0; i < kRandomChars; ++i) {
        temp += kAlphabet[pick(random)];
    }
    temp += kSuffix;
    return temp;
}

TemporaryFileGuard::~TemporaryFileGuard() {
    if (armed_) {
        ::unlink(path_.c_str());
    }
}

}  // namespace veilmark
