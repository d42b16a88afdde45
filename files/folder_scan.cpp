#include "files/folder_scan.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "files/file_descriptor.h"
#include "files/file_info.h"
#include "files/folder_entries.h"
#include "files/paths.h"
#include "files/system_calls.h"

namespace veilmark {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

// Exact sums, not bits: hidden + system folders (recycle bins, volume information), with or
// without a reparse point, are left out; any other mix of attributes is an ordinary folder.
constexpr unsigned kHiddenSystemFolder = attr::kDirectory | attr::kSystem | attr::kHidden;
constexpr unsigned kHiddenSystemAlias = kHiddenSystemFolder | attr::kAlias;

bool IsExcludedFolder(unsigned attributes) {
    return attributes == kHiddenSystemFolder || attributes == kHiddenSystemAlias;
}

bool IsRootFolder(std::string_view folder) {
    return !folder.empty() && folder.find_first_not_of(kSeparator) == std::string_view::npos;
}

bool IsUsableFolderName(std::string_view name) {
    return name.size() <= NAME_MAX && name != "." && name != ".." && !HasInvalidChars(name);
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

struct Subfolder {
    FolderId id{};
    unsigned attributes = 0;
};

}  // namespace

void TellDenied(const DeniedFolderListener* onDenied, const std::string& folder,
                const std::error_code& code) {
    const bool denied =
        code == std::errc::permission_denied || code == std::errc::operation_not_permitted;
    if (denied && onDenied != nullptr && *onDenied) {
        (*onDenied)(folder, code);
    }
}

namespace {

// Failures that mean "there is no folder for us here": a link that leads nowhere or in a
// circle, a name that vanished, a place we may not look into.
bool IsNoFolderHere(const std::error_code& code) {
    return IsAccessDeniedOrVanished(code) || code == std::errc::too_many_symbolic_link_levels;
}

// The subfolder behind one entry of a folder, links followed; nothing when the entry is not a
// folder (any more). Throws std::system_error for other failures. A folder that may not be looked
// at is told to onDenied.
std::optional<Subfolder> ExamineSubfolder(const std::string& path, const FolderEntry& entry,
                                          const DeniedFolderListener* onDenied) {
    const std::string withoutSeparator = path.substr(0, path.size() - 1);
    bool isLink = entry.kind == FolderEntry::Kind::Link;
    struct stat info {};
    if (entry.kind == FolderEntry::Kind::Unknown) {
        if (System().lstat(withoutSeparator.c_str(), &info) != 0) {
            const int error = errno;
            const auto failure = SystemError(error, "cannot read the attributes of " + path);
            if (IsNoFolderHere(failure.code())) {
                return std::nullopt;
            }
            throw failure;
        }
        isLink = S_ISLNK(info.st_mode);
    }
    if (System().stat(withoutSeparator.c_str(), &info) != 0) {
        const int error = errno;
        const auto failure = SystemError(error, "cannot read the attributes of " + path);
        if (IsNoFolderHere(failure.code())) {
            if (entry.kind == FolderEntry::Kind::Folder) {
                TellDenied(onDenied, path, failure.code());
            }
            return std::nullopt;
        }
        throw failure;
    }
    if (!S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return Subfolder{FolderId{info.st_dev, info.st_ino},
                     DeriveAttributes(entry.name, isLink, true, false)};
}

}  // namespace

void SubfoldersLevelByLevel(std::vector<std::string>& folders, bool deep, Reporter& reporter,
                            const std::atomic<bool>* stop, const DeniedFolderListener* onDenied) {
    StepProcedure procedure(origin::kFolderScan, reporter);
    // Folders that turn out unreadable or gone are dropped at the end, so that the indexes of
    // the level being walked stay valid meanwhile.
    std::vector<bool> kept(folders.size(), true);
    // A link to a folder above would otherwise make the walk descend again and again.
    std::set<FolderId> entered;

    procedure.Step(100, [&] {
        for (const std::string& folder : folders) {
            struct stat info {};
            if (System().stat(folder.c_str(), &info) == 0) {
                entered.insert(FolderId{info.st_dev, info.st_ino});
            }
        }
    });

    std::size_t levelBegin = 0;
    std::size_t levelEnd = folders.size();
    while (levelBegin < levelEnd && !Stopped(stop)) {
        for (std::size_t i = levelBegin; i < levelEnd && !Stopped(stop); ++i) {
            std::string folder = folders[i];  // a copy: folders grows below
            if (!folder.ends_with(kSeparator)) {
                folder += kSeparator;
            }
            if (folder.size() >= PATH_MAX) {
                continue;
            }
            // Access denied or vanished: the folder quietly leaves the list. Anything else is
            // reported and the folder stays.
            const auto onFolder = [&](int step, auto&& action) {
                procedure.Step(step, [&] {
                    try {
                        action();
                    } catch (const std::system_error& e) {
                        if (!IsAccessDeniedOrVanished(e.code())) {
                            throw;
                        }
                        TellDenied(onDenied, folder, e.code());
                        kept[i] = false;
                    }
                });
            };

            bool descend = true;
            onFolder(108, [&] {
                if (!IsRootFolder(folder) && IsExcludedFolder(FileAttributes(folder))) {
                    descend = false;
                }
            });
            if (!descend || !kept[i]) {
                continue;
            }
            std::vector<FolderEntry> entries;
            bool listed = false;
            onFolder(110, [&] {
                entries = ReadFolderEntries(folder);
                listed = true;
            });
            if (!listed) {
                continue;
            }

            for (const FolderEntry& entry : entries) {
                if (Stopped(stop)) {
                    break;
                }
                if (entry.kind == FolderEntry::Kind::RegularFile ||
                    entry.kind == FolderEntry::Kind::Other) {
                    continue;
                }
                if (!IsUsableFolderName(entry.name)) {
                    continue;
                }
                const std::string path = folder + entry.name + kSeparator;
                std::optional<Subfolder> found;
                const bool examined =
                    procedure.Step(120, [&] { found = ExamineSubfolder(path, entry, onDenied); });
                if (!examined && entry.kind == FolderEntry::Kind::Folder) {
                    // Reported already; a folder it could not look at stays listed, as its
                    // own listing will tell more.
                    folders.push_back(path);
                    kept.push_back(true);
                    continue;
                }
                if (!found) {
                    continue;
                }
                if (!entered.insert(found->id).second) {
                    continue;
                }
                if (IsExcludedFolder(found->attributes)) {
                    continue;
                }
                folders.push_back(path);
                kept.push_back(true);
            }
        }
        if (!deep) {
            break;
        }
        levelBegin = std::exchange(levelEnd, folders.size());
    }

    std::size_t write = 0;
    for (std::size_t read = 0; read < folders.size(); ++read) {
        if (kept[read]) {
            if (write != read) {
                folders[write] = std::move(folders[read]);
            }
            ++write;
        }
    }
    folders.resize(write);
}

}  // namespace veilmark
