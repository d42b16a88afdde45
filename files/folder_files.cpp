/*
 * Lists the regular files of one folder, or of a whole tree, whose names match a wildcard pattern.
 * ListFolderFileEntries reads a folder through ReadFolderEntries, filters by pattern, then by
 * RegularFileAttributes, which trusts the recorded kind and examines the path only for links and
 * unknown kinds. CollectFolderFiles first lets SubfoldersLevelByLevel gather the folders, then
 * lists each inside a reported step and keeps the names that KeepInFolderAdd allows.
 */
#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "files/file_descriptor.h"
#include "files/file_info.h"
#include "files/folder_entries.h"
#include "files/folder_scan.h"
#include "files/paths.h"
#include "files/system_calls.h"
#include "files/wildcard.h"

namespace veilmark {

namespace {

struct FileEntry {
    std::string name;
    unsigned attributes = 0;
};

// The attributes of an entry that is a regular file, links followed; nothing for anything
// else, and for a name that vanished since the folder was read.
std::optional<unsigned> RegularFileAttributes(const std::string& folder, const FolderEntry& entry) {
    switch (entry.kind) {
        case FolderEntry::Kind::RegularFile:
            return DeriveAttributes(entry.name, false, false, true);
        case FolderEntry::Kind::Folder:
        case FolderEntry::Kind::Other:
            return std::nullopt;
        case FolderEntry::Kind::Link:
        case FolderEntry::Kind::Unknown:
            break;
    }
    // folder already ends in the separator, as ListFolderFileEntries passes its prefix.
    const std::string path = folder + entry.name;
    struct stat own {};
    // lstat tells whether the name itself is a link; FileExists follows it and turns away a
    // dangling link, a link to a folder, or anything else that is not a regular file.
    if (System().lstat(path.c_str(), &own) != 0 || !FileExists(path)) {
        return std::nullopt;
    }
    return DeriveAttributes(entry.name, S_ISLNK(own.st_mode), false, true);
}

std::vector<FileEntry> ListFolderFileEntries(std::string_view folder, std::string_view pattern) {
    std::string prefix(folder);
    if (!prefix.ends_with(kSeparator)) {
        prefix += kSeparator;
    }
    std::vector<FileEntry> files;
    for (const FolderEntry& entry : ReadFolderEntries(prefix)) {
        if (!MatchesWildcard(entry.name, pattern)) {
            continue;
        }
        if (const auto attributes = RegularFileAttributes(prefix, entry)) {
            files.push_back(FileEntry{entry.name, *attributes});
        }
    }
    return files;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

}  // namespace

std::vector<std::string> ListFolderFiles(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    for (FileEntry& file : ListFolderFileEntries(folder, pattern)) {
        names.push_back(std::move(file.name));
    }
    return names;
}

bool KeepInFolderAdd(std::string_view name, unsigned attributes) {
    // Only the exact value hidden + archive is left out, which is a hidden regular file that is
    // not a link, such as ".profile"; a hidden link to a file also carries kAlias and is kept.
    return !name.starts_with('~') && attributes != (attr::kArchive | attr::kHidden);
}

// Reports with the folder scan's origin; its step numbers continue those of the walk, so each
// number names one place.
std::vector<std::string> CollectFolderFiles(const std::string& root, std::string_view pattern,
                                            Reporter& reporter, const std::atomic<bool>* stop,
                                            const DeniedFolderListener* onDenied,
                                            const ListingFailureReport* listingReport) {
    StepProcedure procedure(origin::kFolderScan, reporter);
    std::optional<StepProcedure> caller;
    if (listingReport != nullptr) {
        caller.emplace(listingReport->origin, listingReport->reporter);
    }
    // Listing failures go to the caller's procedure and step when listingReport is given, else to
    // this file's own procedure at step 140.
    StepProcedure& listing = caller ? *caller : procedure;
    const int listingStep = listingReport != nullptr ? listingReport->step : 140;
    // The root gets a separator because every item the walk works on ends in one.
    std::vector<std::string> folders{root + kSeparator};
    SubfoldersLevelByLevel(folders, true, reporter, stop, onDenied);
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        // A stop ends the loop between folders; the files found so far are still returned.
        if (Stopped(stop)) {
            break;
        }
        // Each walked folder ends in one separator; base drops it so that the listing and the
        // joined path each add exactly one.
        const std::string_view base = std::string_view(folder).substr(0, folder.size() - 1);
        std::vector<FileEntry> entries;
        listing.Step(listingStep, [&] {
            try {
                entries = ListFolderFileEntries(base, pattern);
            } catch (const std::system_error& e) {
                // Gone or locked since the walk found it: dropped as the walk drops such folders.
                if (!IsAccessDeniedOrVanished(e.code())) {
                    throw;
                }
                TellDenied(onDenied, folder, e.code());
            }
        });
        for (const FileEntry& entry : entries) {
            if (KeepInFolderAdd(entry.name, entry.attributes)) {
                std::string path(base);
                path += kSeparator;
                path += entry.name;
                files.push_back(FixDoubleBackslash(path));
            }
        }
    }
    return files;
}

}  // namespace veilmark
