#pragma once

#include "engine/mask.h"
#include "run/anonymizing_run.h"

namespace veilmark::cli {

// Masks standard input to standard output in the input's own format. The masked copy needs two
// passes, so the input is first spooled to a private temporary folder, which is removed
// afterwards; memory stays bounded. Nothing reaches standard output unless the whole result is
// ready. Returns the exit status: 0 when masked, 1 on a failure.
int MaskStandardInput(MaskMode mode, AnonymizingRun& run);

}  // namespace veilmark::cli
