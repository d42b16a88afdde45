#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/mask.h"

namespace veilmark::cli {

enum class Action { MaskFiles, MaskStandardInput, ShowHelp, ShowVersion, BadUsage };

struct CommandLine {
    Action action = Action::MaskFiles;
    MaskMode mask = MaskMode::FullMask;
    std::optional<std::string> outputDir;
    bool quiet = false;
    std::vector<std::string> paths;
    std::string error;  // what was wrong, for BadUsage
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The synopsis and the options, as --help prints them.
const char* UsageText();

}  // namespace veilmark::cli
