#include "cli/command_line.h"

#include <string_view>

namespace veilmark::cli {
namespace {

constexpr std::string_view kOutputDir = "--output-dir";

CommandLine BadUsage(std::string error) {
    CommandLine line;
    line.action = Action::BadUsage;
    line.error = std::move(error);
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool standardInput = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.empty()) {
            // Most often a script's unset variable: no sound path can be made of it.
            return BadUsage("a PATH cannot be empty");
        }
        if (optionsEnded || argument[0] != '-') {
            line.paths.push_back(argument);
        } else if (argument == "-") {
            standardInput = true;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.action = Action::ShowHelp;
            return line;
        } else if (argument == "--version") {
            line.action = Action::ShowVersion;
            return line;
        } else if (argument == "--short") {
            line.mask = MaskMode::ShortMask;
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (argument == kOutputDir) {
            if (i + 1 == arguments.size()) {
                return BadUsage("option '--output-dir' needs a folder");
            }
            line.outputDir = arguments[++i];
        } else if (argument.starts_with(std::string(kOutputDir) + "=")) {
            line.outputDir = argument.substr(kOutputDir.size() + 1);
        } else {
            return BadUsage("unknown option '" + argument + "'");
        }
    }
    if (standardInput) {
        if (!line.paths.empty()) {
            return BadUsage("'-' cannot be combined with other paths");
        }
        if (line.outputDir) {
            return BadUsage("'-' writes to standard output; '--output-dir' does not apply");
        }
        line.action = Action::MaskStandardInput;
    } else if (line.paths.empty()) {
        return BadUsage("No files added.");
    }
    return line;
}

const char* UsageText() {
    return "Usage: veilmark-cli [--short] [--output-dir DIR] [--quiet] PATH...\n"
           "       veilmark-cli [--short] -\n"
           "       veilmark-cli --help | --version\n"
           "\n"
           "Masks the e-mail addresses in text files. The masked copy of each PATH is\n"
           "written beside it, or into DIR, as NAME_Anonymized.EXT; the input is never\n"
           "changed. A folder PATH adds every file of its tree except the earlier results\n"
           "in it; with DIR, each file's result keeps its place in the tree below DIR.\n"
           "With '-', standard input is masked to standard output in its own format.\n"
           "\n"
           "  --short            keep the first character and the domain (j...@mails.com)\n"
           "                     instead of the full mask (xxxx@xxxxx.com)\n"
           "  --output-dir DIR   write the masked copies below the existing folder DIR\n"
           "  --quiet            leave out the closing summary\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any file failed,\n"
           "2 for bad usage.\n";
}

}  // namespace veilmark::cli
