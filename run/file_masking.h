#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/address_table.h"
#include "engine/error_report.h"
#include "engine/mask.h"
#include "files/text_stream.h"
#include "run/mask_file.h"

namespace veilmark {

// Creates the writer of a new temporary file at path (the file must not exist). Tests put their
// own in place to make writing fail as on a full disk; nullptr puts the real one back.
using TemporaryWriterOpener = std::unique_ptr<TextWriter> (*)(const std::string& path,
                                                              TextFormat format);
void SetTemporaryWriterOpener(TemporaryWriterOpener opener);

// The masking of one file in its two passes, apart so that a caller can tell a failure to read
// the input from a failure to write the copy. MaskFile runs all three calls in order.
class FileMasking {
public:
    // Opens the input for reading only. Throws std::system_error.
    FileMasking(const std::string& input, std::size_t chunkUnits, const std::atomic<bool>* stop,
                Reporter& engineReporter);

    // Hears, between chunks, the share of the file done over both passes: the bytes read in the
    // first pass and in the second over twice the file's size; 1 once the copy is complete. It
    // runs on the masking's thread and must return at once.
    using ShareListener = std::function<void(double share)>;
    void SetShareListener(ShareListener listener) { shareListener_ = std::move(listener); }

    // First pass: lists every address of the whole file. Throws std::system_error or RunStopped.
    void ListAddresses();

    // Second pass: writes the masked copy to a temporary file beside output and moves it into
    // place once complete; on any failure or a stop the temporary file is removed. Throws when the
    // input changed since the first pass, since addresses it did not list would stay readable.
    FileCounts WriteMaskedCopy(const std::string& output, MaskMode mode);

private:
    template <CodeUnit Unit>
    void ListPass();
    template <CodeUnit Unit>
    std::uint64_t WritePass(TextWriter& writer, MaskMode mode);
    void ThrowIfStopped() const;
    void TellShare(std::uint64_t unitsRead) const;

    std::string input_;
    std::size_t chunkUnits_;
    TextReader reader_;
    const std::atomic<bool>* stop_;
    Reporter* engineReporter_;
    AddressTable addresses_;
    std::uint64_t listedUnits_ = 0;
    std::string listedTrailing_;
    bool listed_ = false;
    ShareListener shareListener_;
    std::uint64_t sizeInBytes_ = 0;
};

}  // namespace veilmark
