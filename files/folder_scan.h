#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/error_report.h"

namespace veilmark {

namespace origin {
// The origin text of the folder walk's own reports.
inline constexpr std::string_view kFolderScan =
    "in Tarvenic2021/08/31.AddFolder.GetSubDirectories2016 ";
}  // namespace origin

// Hears of each folder that a walk could not enter because the system denied access (the folder,
// ending in the separator, and the system's reason). The walk leaves such a folder out either way.
using DeniedFolderListener =
    std::function<void(const std::string& folder, const std::error_code& reason)>;

// Tells onDenied (when set) of folder when code says that access was denied; anything else,
// a vanished folder included, passes in silence.
void TellDenied(const DeniedFolderListener* onDenied, const std::string& folder,
                const std::error_code& code);

// Extends the folder list (each item ending in the separator) in level order by every folder
// below its items, as far as deep allows. Inaccessible or vanished folders drop out silently;
// other failures are reported with the folder scan's origin text. No folder is entered twice.
// stop, when set, ends the walk early; onDenied, when set, hears of the folders denied to it.
void SubfoldersLevelByLevel(std::vector<std::string>& folders, bool deep, Reporter& reporter,
                            const std::atomic<bool>* stop = nullptr,
                            const DeniedFolderListener* onDenied = nullptr);

// The names of the folder's regular files that match the pattern ("*" and "?" as Windows users
// expect, ASCII letter case ignored, "*.*" matches every name), hidden files included, sorted.
// Throws std::system_error when the folder cannot be read.
std::vector<std::string> ListFolderFiles(std::string_view folder, std::string_view pattern);

// True when a name found inside an added folder is to be listed: it does not begin with "~" and
// its attributes are not exactly hidden + archive.
bool KeepInFolderAdd(std::string_view name, unsigned attributes);

// Every file of the tree below root whose name matches pattern, in level order, with the
// exclusions of KeepInFolderAdd, each path through FixDoubleBackslash. This is what adding a
// folder, dropping a folder and giving a folder to veilmark-cli all do. A folder that cannot be
// listed is skipped: silently when access is denied or it vanished since the walk, with a
// report (the folder scan's origin) for any other failure. onDenied, when set, hears of each
// folder that access was denied to. listingReport, when given, takes the reports of folders
// that cannot be listed instead of the folder scan.
struct ListingFailureReport {
    std::string_view origin;  // of the procedure that asked for the files
    int step;                 // its step in force while the folders are listed
    Reporter& reporter;
};
std::vector<std::string> CollectFolderFiles(const std::string& root, std::string_view pattern,
                                            Reporter& reporter,
                                            const std::atomic<bool>* stop = nullptr,
                                            const DeniedFolderListener* onDenied = nullptr,
                                            const ListingFailureReport* listingReport = nullptr);

}  // namespace veilmark
