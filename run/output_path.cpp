#include "run/output_path.h"

#include "files/paths.h"

namespace veilmark {

std::string OutputPathFor(std::string_view input, OutputMode mode, std::string_view outputFolder) {
    std::string folder =
        mode == OutputMode::ChosenFolder ? std::string(outputFolder) : GetFolderPath(input);
    // A bare relative name has no folder to join; a separator here would move the copy to the
    // root folder.
    if (!folder.empty()) {
        folder += kSeparator;
    }

    const std::string name = GetFileName(input);
    const std::size_t lastDot = name.rfind('.');
    std::string path = folder;
    if (lastDot == std::string::npos) {
        // Taking the "extension" from the whole path would reach into a dotted folder name.
        path += name;
        path += "_Anonymized";
    } else {
        // The text after the file name's last dot is what the extension of the whole path gives
        // whenever the name has a dot; taking it from the name also serves a bare ".cfg".
        path += StripExtension(name);
        path += "_Anonymized.";
        path += name.substr(lastDot + 1);
    }
    return FixDoubleBackslash(path);
}

}  // namespace veilmark
