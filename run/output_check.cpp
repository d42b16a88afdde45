/*
 * Looks at a result's place once, then refuses it when it is the input file itself, by file
 * identity, or a folder.
 */
#include "run/output_check.h"

#include <cerrno>
#include <stdexcept>

#include "files/file_descriptor.h"

namespace veilmark {

OutputPlace LookAtOutput(const std::string& input, const std::string& output) {
    OutputPlace place;
    place.existing = StateOfPath(output);
    if (place.existing) {
        if (const std::optional<FileState> source = StateOfPath(input)) {
            place.input = source->identity;
        }
    }
    return place;
}

void EnsureOutputCanBeWritten(const OutputPlace& place, const std::string& output) {
    if (!place.existing) {
        return;
    }
    // An empty place.input, when the input could not be looked at, equals no identity, so only the
    // folder check applies.
    if (place.input == place.existing->identity) {
        throw std::runtime_error("cannot write file " + output + ": it is the input file itself");
    }
    if (place.existing->folder) {
        ThrowSystemError(EISDIR, "cannot write file " + output);
    }
}

}  // namespace veilmark
