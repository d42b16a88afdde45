#include "cli/entry_options.h"

#include "files/folder_create.h"
#include "files/paths.h"

namespace veilmark::cli {

std::string EntryOptions::OutputFolderFor(const std::string& input, const RunOptions& current) {
    if (current.output != OutputMode::ChosenFolder) {
        return current.outputFolder;
    }
    // The same file may be listed more than once with different places (a file and its folder
    // both given): the entries are asked about in order, so the first match from here is it.
    std::string subfolder;
    for (std::size_t i = next_; i < entries_.size(); ++i) {
        if (entries_[i].path == input) {
            subfolder = entries_[i].subfolder;
            next_ = i + 1;
            break;
        }
    }
    if (subfolder.empty()) {
        return current.outputFolder;
    }
    const std::string folder = current.outputFolder + kSeparator + subfolder;
    CreateFolderPath(folder);
    return folder;
}

}  // namespace veilmark::cli
