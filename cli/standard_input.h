#pragma once

#include "engine/mask.h"
#include "files/file_descriptor.h"

namespace veilmark::cli {

// Masks standard input to standard output in the input's own format. The masked copy needs two
// passes, so the input is first spooled to a scratch file in the system's temporary folder that
// has no name (no one else can open it, and it is gone when the process ends, however it ends);
// memory stays bounded. Nothing reaches standard output before every address is listed and
// masked, so what does reach it never holds an address in clear text. Returns the exit status:
// 0 when masked, 1 on a failure. extended: mask what the extended recogniser finds as well.
// threads: the cores the masking may use.
int MaskStandardInput(MaskMode mode, bool extended, int threads);

// Standard input copied to the start of such a scratch file. Throws std::system_error.
FileDescriptor SpoolStandardInput();

}  // namespace veilmark::cli
