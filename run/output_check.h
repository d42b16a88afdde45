#pragma once

#include <optional>
#include <string>

#include "files/file_state.h"

namespace veilmark {

// What the checks of a result's place look at, looked at once for all of them.
struct OutputPlace {
    std::optional<FileState> existing;  // what the output path leads to; nothing when nothing
    std::optional<FileIdentity> input;  // the input's file; nothing when it is not known
};

// Looks at output, and at input only when output leads to something: a result whose place is
// free can take neither the input's place nor another result's.
OutputPlace LookAtOutput(const std::string& input, const std::string& output);

// Throws when output cannot take a masked copy of the input: when it names the input itself
// (through links or otherwise), whose place a result must never take, or a folder.
void EnsureOutputCanBeWritten(const OutputPlace& place, const std::string& output);

}  // namespace veilmark
