/*
 * Sets up a FileMasking for input, points its spilling at output, lists every address, then writes
 * the masked copy and returns its counts.
 */
#include "run/mask_file.h"

#include "run/file_masking.h"

namespace veilmark {

FileCounts MaskFile(const std::string& input, const std::string& output, MaskMode mode,
                    const std::atomic<bool>* stop, std::size_t chunkUnits,
                    Reporter& engineReporter) {
    FileMasking masking(input, chunkUnits, stop, engineReporter);
    masking.SpillBeside(output);
    masking.ListAddresses();
    return masking.WriteMaskedCopy(output, mode);
}

}  // namespace veilmark
