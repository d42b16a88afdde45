#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/error_report.h"
#include "engine/mask.h"
#include "files/text_stream.h"

namespace veilmark {

struct FileCounts {
    std::uint64_t occurrences = 0;  // occurrences masked
    std::size_t addresses = 0;      // distinct addresses listed
    // Texts that the extended recogniser takes for addresses and the result holds in clear,
    // where the masking was not extended (ann+tag@x.org): what a check of the result finds.
    std::uint64_t leftAsIs = 0;
};

// Thrown when a stop request ends the work on a file.
struct RunStopped {};

// Thrown when the address extraction or the mask reported a failure of its own while a file was
// masked: an address may have gone unlisted or unmasked, so the file gets no result. The report
// has been made already; a caller that reports failures makes no second one.
class MaskingReported : public std::runtime_error {
public:
    explicit MaskingReported(const std::string& input)
        : std::runtime_error("cannot mask file " + input + ": the masking reported a failure") {}
};

// Writes the masked copy of input to output: the addresses of the whole file are listed in a
// first pass and masked in a second, both streaming. The result gets the input's permission bits
// (the umask applied), stays invisible until complete and then takes the place of any earlier
// output in one step; on any failure or a stop nothing is left behind and an earlier output
// stays as it was. A change of the input while it is masked is a failure. Throws
// std::system_error, std::runtime_error, MaskingReported or RunStopped, and never opens input
// for writing.
FileCounts MaskFile(const std::string& input, const std::string& output, MaskMode mode,
                    const std::atomic<bool>* stop = nullptr,
                    std::size_t chunkUnits = kDefaultChunkUnits,
                    Reporter& engineReporter = DiscardReports());

}  // namespace veilmark
