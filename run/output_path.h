#pragma once

#include <string>
#include <string_view>

namespace veilmark {

enum class OutputMode { ChosenFolder, SourceFolder };

// The path of the masked copy of input: name + "_Anonymized." + extension, in the chosen folder
// or beside the input, through FixDoubleBackslash. A name without a dot gets "_Anonymized".
std::string OutputPathFor(std::string_view input, OutputMode mode, std::string_view outputFolder);

}  // namespace veilmark
