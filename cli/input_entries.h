#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace veilmark::cli {

// One file to mask, and where its result goes below an output folder: the folder the file sits
// in below the folder PATH it was found in ("" for a file given itself or at the top of a tree).
struct InputEntry {
    std::string path;
    std::string subfolder;
};

struct CollectedInputs {
    std::vector<InputEntry> entries;
    int folderFailures = 0;  // folders of a tree that could not be read, each reported
};

// The entries for the command line's PATHs, in order: a file as given, a folder as every file of
// its tree (as when it is dropped on the window's list) except the earlier results in it. Each
// folder that could not be read or entered is reported on standard error. keepEarlierResults:
// a tree's results count as files of their own (a check looks at them too).
CollectedInputs CollectInputs(const std::vector<std::string>& paths, const std::atomic<bool>* stop,
                              bool keepEarlierResults = false);

// The files of one walk without the earlier results among them: "name_Anonymized.ext" is left
// out where "name.ext" was found in the same folder, so that a second run refreshes the results
// instead of masking them again.
std::vector<std::string> WithoutEarlierResults(const std::vector<std::string>& files);

// The folder of file below root, without separators at either end; "" when the file sits in
// root itself or is not below it.
std::string SubfolderBelow(const std::string& root, const std::string& file);

}  // namespace veilmark::cli
