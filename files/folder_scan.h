#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "engine/error_report.h"

namespace veilmark {

// Extends the folder list (each item ending in the separator) in level order by every folder
// below its items, as far as deep allows. Inaccessible or vanished folders drop out silently;
// other failures are reported with the folder scan's origin text. No folder is entered twice.
// stop, when set, ends the walk early.
void GetSubDirectories2016(std::vector<std::string>& folders, bool deep, Reporter& reporter,
                           const std::atomic<bool>* stop = nullptr);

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
// report (the folder scan's origin) for any other failure.
std::vector<std::string> CollectFolderFiles(const std::string& root, std::string_view pattern,
                                            Reporter& reporter,
                                            const std::atomic<bool>* stop = nullptr);

}  // namespace veilmark
