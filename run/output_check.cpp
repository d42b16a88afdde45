#include "run/output_check.h"

#include <cerrno>
#include <stdexcept>

#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/paths.h"

namespace veilmark {

void EnsureOutputCanBeWritten(const std::string& input, const std::string& output) {
    if (IsSameFile(input, output)) {
        throw std::runtime_error("cannot write file " + output + ": it is the input file itself");
    }
    if (IsFolder(output)) {
        ThrowSystemError(EISDIR, "cannot write file " + output);
    }
}

}  // namespace veilmark
