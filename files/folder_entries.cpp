/*
 * Reads the names in one folder into FolderEntry values, with the kind the folder's listing
 * records, and sorts them into a fixed order. ReadFolderEntries holds the DIR handle through
 * DirCloser, so it is closed on every exit, a throw included. KindOf maps the recorded type, and
 * NameOrder, built on FoldAscii, gives the order.
 */
#include "files/folder_entries.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files/file_descriptor.h"
#include "files/system_calls.h"

namespace veilmark {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const noexcept { System().closedir(dir); }
};

FolderEntry::Kind KindOf(unsigned char type) {
    switch (type) {
        case DT_DIR:
            return FolderEntry::Kind::Folder;
        case DT_REG:
            return FolderEntry::Kind::RegularFile;
        case DT_LNK:
            return FolderEntry::Kind::Link;
        case DT_UNKNOWN:
            return FolderEntry::Kind::Unknown;
        default:
            return FolderEntry::Kind::Other;
    }
}

// Only the 26 ASCII capitals are folded; every other byte, UTF-8 lead and continuation bytes
// included, is compared as it stands.
unsigned char FoldAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

bool NameOrder(std::string_view a, std::string_view b) {
    const auto folded =
        std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                     [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
    if (folded) {
        return true;
    }
    // When neither folded comparison says less, the names differ at most in case, like "Readme"
    // and "README", and the exact bytes decide: 'E' (0x45) is below 'e' (0x65), so "README" comes
    // first.
    const auto foldedReverse =
        std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                     [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
    if (foldedReverse) {
        return false;
    }
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

std::vector<FolderEntry> ReadFolderEntries(const std::string& folder) {
    std::unique_ptr<DIR, DirCloser> dir(System().opendir(folder.c_str()));
    if (!dir) {
        const int error = errno;
        ThrowSystemError(error, "cannot open folder " + folder);
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        // errno is cleared first because readdir returns null both at the end and on failure; only
        // a set errno tells them apart.
        errno = 0;
        const dirent* entry = System().readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                const int error = errno;
                ThrowSystemError(error, "cannot read folder " + folder);
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        entries.push_back(FolderEntry{std::string(name), KindOf(entry->d_type)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return NameOrder(a.name, b.name); });
    return entries;
}

}  // namespace veilmark
