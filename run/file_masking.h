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
#include "engine/unit_source.h"
#include "files/file_state.h"
#include "files/pending_file.h"
#include "files/text_stream.h"
#include "run/mask_file.h"

namespace veilmark {

// The listing pass carries a token across chunks whole up to this many units; a longer one is
// read again from the file when it ends as an address, so a token costs no memory by its length.
inline constexpr std::size_t kCarriedTokenUnits = std::size_t{1} << 20;

// Makes the writer of a new result from a descriptor of its pending file, named as the result.
// Tests put their own in place to make writing fail as on a full disk; nullptr puts the real
// one back.
using ResultWriterOpener = std::unique_ptr<TextWriter> (*)(AdoptedDescriptor descriptor,
                                                           TextFormat format);
void SetResultWriterOpener(ResultWriterOpener opener);

// A masked copy written in full that has not yet taken its output's place: a run that masks
// several files at a time places their copies in list order.
struct PreparedCopy {
    std::unique_ptr<PendingFile> file;
    FileCounts counts;
    FileIdentity input;  // the input as it was opened
};

// The masking of one file in its two passes, apart so that a caller can tell a failure to read
// the input from a failure to write the copy. MaskFile runs all three calls in order.
class FileMasking {
public:
    // Opens the input for reading only. Throws std::system_error.
    FileMasking(const std::string& input, std::size_t chunkUnits, const std::atomic<bool>* stop,
                Reporter& engineReporter);
    // Masks an open regular file instead (one that has no name to look at); name is what
    // messages call it.
    FileMasking(FileDescriptor input, const std::string& name, std::size_t chunkUnits,
                const std::atomic<bool>* stop, Reporter& engineReporter);

    // Hears, between chunks, the share of the file done over both passes: the bytes read in the
    // first pass and in the second over twice the file's size; 1 once the copy is complete. It
    // runs on the masking's thread and must return at once.
    using ShareListener = std::function<void(double share)>;
    void SetShareListener(ShareListener listener) { shareListener_ = std::move(listener); }

    // Masks, besides the addresses the first pass lists, every address that the extended
    // recogniser finds in the copy. Otherwise those are only counted (FileCounts::leftAsIs).
    void SetExtended(bool extended) { extended_ = extended; }

    // Past the process's memory budget, the table of the file's addresses continues in an
    // unnamed file in the folder of output (the result's path), so that it takes space where the
    // result will. Until this is called, the table keeps to DefaultTableMemory().
    void SpillBeside(const std::string& output);

    // The cores the masking of this file may use: a file of a few chunks or more is then cut
    // into blocks that are listed and masked side by side, with the very result of one thread.
    void SetThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }

    // An address longer than this many units is listed by its place in the file, not its text,
    // and read again from the file wherever the masking needs its units: its length then costs
    // no memory. Never less than two chunks, the most a block holds. Tests set a few hundred.
    void SetLongAddressUnits(std::size_t units) { longAddressUnits_ = units; }

    // First pass: lists every address of the whole file. Throws std::system_error, RunStopped,
    // or MaskingReported when the extraction reported a failure.
    void ListAddresses();

    // Second pass: writes the masked copy to a file that stays invisible until complete and then
    // takes output's place, an earlier output staying whole until then. Throws on any failure
    // (nothing is left behind), and when the input changed since it was opened, since addresses
    // that the first pass did not list would stay readable.
    FileCounts WriteMaskedCopy(const std::string& output, MaskMode mode);
    // The same, all but the last step: the copy is complete and stays invisible until its
    // holder places it (or removed, when the holder drops it). The holder checks the output's
    // place (EnsureOutputCanBeWritten) before it masks and as it places the copy.
    PreparedCopy PrepareMaskedCopy(const std::string& output, MaskMode mode);
    // The same into writer, which is closed at the end (for a stream that has no file to place).
    FileCounts WriteMaskedCopyTo(TextWriter& writer, MaskMode mode);

    TextFormat Format() const { return reader_.Format(); }
    // The input as it was opened, and the result once WriteMaskedCopy has placed it.
    FileIdentity InputIdentity() const { return reader_.OpenedState().identity; }
    FileIdentity ResultIdentity() const { return resultIdentity_; }

private:
    // Passes the engine's reports on and counts them: any one of them fails the file.
    class CountingReporter final : public Reporter {
    public:
        explicit CountingReporter(Reporter& next) : next_(&next) {}
        void Report(const ErrorReport& report) override {
            ++count;
            next_->Report(report);
        }
        int count = 0;

    private:
        Reporter* next_;
    };

    template <CodeUnit Unit>
    void ListPass();
    template <CodeUnit Unit>
    void WritePass(TextWriter& writer, MaskMode mode, FileCounts& counts);
    // The same passes with the file cut into blocks that threads_ threads work on; false, with
    // nothing done, when no thread could be started.
    template <CodeUnit Unit>
    bool ListPassInBlocks();
    template <CodeUnit Unit>
    bool WritePassInBlocks(TextWriter& writer, MaskMode mode, FileCounts& counts);
    // The same passes with each block read, and written, at its place in the file by the thread
    // that works on it: the file's thread only adds the blocks' addresses to the table, in order.
    // False, with nothing done, when no thread could be started, or when a chunk of the file
    // holds no safe cut (the listing pass then leaves the table to be cleared).
    template <CodeUnit Unit>
    bool ListPassPlaced();
    template <CodeUnit Unit>
    bool WritePassPlaced(TextWriter& writer, MaskMode mode, FileCounts& counts);
    // The whole units after the input's mark, as it was opened.
    std::uint64_t OpenedUnits() const;
    bool InBlocks() const;
    FileCounts WritePasses(TextWriter& writer, MaskMode mode);
    std::size_t LongAddressUnits() const;
    // Reads the input's units again at any place, for addresses listed by their place.
    template <CodeUnit Unit>
    UnitSource<Unit> ReadAgain() const {
        return [reader = &reader_](std::uint64_t offset, Unit* units, std::size_t count) {
            return reader->ReadAt(offset, units, count);
        };
    }
    void ThrowIfStopped() const;
    void TellShare(std::uint64_t unitsRead) const;
    void ThrowIfReported() const;
    void ThrowIfInputChanged() const;
    [[noreturn]] void ThrowInputChanged() const;
    // The writing pass's next chunk from chunks, its units added to units; a file that now holds
    // more units than the listing pass read has changed.
    template <class Chunks, CodeUnit Unit>
    bool NextChunkToWrite(Chunks& chunks, std::basic_string<Unit>& chunk,
                          std::uint64_t& units) const {
        ThrowIfStopped();
        if (!chunks.Next(chunk)) {
            return false;
        }
        units += chunk.size();
        if (units > listedUnits_) {
            ThrowInputChanged();
        }
        return true;
    }

    std::string input_;
    bool inputHasPath_;
    std::size_t chunkUnits_;
    TextReader reader_;
    const std::atomic<bool>* stop_;
    CountingReporter engineReporter_;
    AddressTable addresses_;
    std::uint64_t listedUnits_ = 0;
    std::string listedTrailing_;
    bool listed_ = false;
    ShareListener shareListener_;
    bool extended_ = false;
    int threads_ = 1;
    bool listedInPlace_ = false;  // the listing pass went through ListPassPlaced
    std::size_t longAddressUnits_ = kCarriedTokenUnits;
    std::uint64_t sizeInBytes_ = 0;
    FileIdentity resultIdentity_;
};

}  // namespace veilmark
