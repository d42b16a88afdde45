#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mask.h"

namespace veilmark::cli {

enum class Action { MaskFiles, MaskStandardInput, CheckFiles, ShowHelp, ShowVersion, BadUsage };

struct CommandLine {
    Action action = Action::MaskFiles;
    MaskMode mask = MaskMode::FullMask;
    std::optional<std::string> outputDir;
    bool quiet = false;
    bool extended = false;              // mask what the extended recogniser finds as well
    bool list = false;                  // with CheckFiles: each file's unmasked addresses
    std::optional<std::string> report;  // the JSON Lines record to write
    bool standardInput = false;         // "-" is among the paths (CheckFiles keeps its place)
    int jobs = 0;                       // files masked at a time; 0: as many as there are cores
    std::size_t memory = 0;  // bytes the address tables may keep in memory; 0: the default
    std::vector<std::string> paths;
    std::string error;  // what was wrong, for BadUsage
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A size in bytes: decimal digits and an optional K, M or G (or k, m, g), powers of 1024; 0 for
// anything else, and for a size too large to count.
std::size_t ParseSize(std::string_view text);

// The synopsis and the options, as --help prints them.
const char* UsageText();

}  // namespace veilmark::cli
