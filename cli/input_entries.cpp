/*
 * Expands the command line's PATHs into the ordered list of files to process. Each file is paired
 * with its folder relative to the folder PATH it came from. A file is taken as given, while a
 * folder is walked by CollectFolderFiles. Unreadable folders and the walk's reports are both
 * printed and added to a single failure count. Unless the caller keeps them, WithoutEarlierResults
 * first drops each file that is the source-folder result name of another file in the same walk.
 */
#include "cli/input_entries.h"

#include <set>

#include "cli/console_observer.h"
#include "files/folder_scan.h"
#include "files/paths.h"
#include "run/output_path.h"

namespace veilmark::cli {

std::vector<std::string> WithoutEarlierResults(const std::vector<std::string>& files) {
    std::set<std::string> results;
    for (const std::string& file : files) {
        // Each file's result name, built as in source-folder mode, marks that name for removal,
        // whether or not such a file exists.
        results.insert(OutputPathFor(file, OutputMode::SourceFolder, {}));
    }
    std::vector<std::string> kept;
    for (const std::string& file : files) {
        if (!results.contains(file)) {
            kept.push_back(file);
        }
    }
    return kept;
}

std::string SubfolderBelow(const std::string& root, const std::string& file) {
    // The walk joins its folders the same way, so the root's own form is the files' prefix.
    const std::string prefix = FixDoubleBackslash(root + kSeparator);
    // A file outside root, or one written in a different form, gets '' and so lands directly in
    // the output folder.
    if (!file.starts_with(prefix)) {
        return {};
    }
    std::string folder = GetFolderPath(std::string_view(file).substr(prefix.size()));
    while (!folder.empty() && folder.back() == kSeparator) {
        folder.pop_back();
    }
    // Leading separators are skipped, so that the subfolder joins below the output folder rather
    // than starting again at a root.
    const std::size_t start = folder.find_first_not_of(kSeparator);
    return start == std::string::npos ? std::string() : folder.substr(start);
}

CollectedInputs CollectInputs(const std::vector<std::string>& paths, const std::atomic<bool>* stop,
                              bool keepEarlierResults) {
    CollectedInputs inputs;
    for (const std::string& path : paths) {
        if (!IsFolder(path)) {
            inputs.entries.push_back(InputEntry{path, {}});
            continue;
        }
        FolderScanReporter reporter(path);
        const DeniedFolderListener onDenied = [&](const std::string& folder,
                                                  const std::error_code& reason) {
            ++inputs.folderFailures;
            PrintDeniedFolder(folder, reason);
        };
        const std::vector<std::string> files =
            CollectFolderFiles(path, "*.*", reporter, stop, &onDenied);
        inputs.folderFailures += reporter.reports;
        for (const std::string& file : keepEarlierResults ? files : WithoutEarlierResults(files)) {
            inputs.entries.push_back(InputEntry{file, SubfolderBelow(path, file)});
        }
    }
    return inputs;
}

}  // namespace veilmark::cli
