#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/error_report.h"
#include "engine/mask.h"
#include "files/text_stream.h"

namespace veilmark {

struct FileCounts {
    std::uint64_t occurrences = 0;  // occurrences masked
    std::size_t addresses = 0;      // distinct addresses listed
};

// Thrown when a stop request ends the work on a file.
struct RunStopped {};

// Writes the masked copy of input to output: the addresses of the whole file are listed in a
// first pass and masked in a second, both streaming. The result is written to a temporary file in
// the output's folder and moved into place when complete; on any failure or a stop nothing is
// left behind. Throws std::system_error (or RunStopped) and never opens input for writing.
FileCounts MaskFile(const std::string& input, const std::string& output, MaskMode mode,
                    const std::atomic<bool>* stop = nullptr,
                    std::size_t chunkUnits = kDefaultChunkUnits,
                    Reporter& engineReporter = DiscardReports());

}  // namespace veilmark
