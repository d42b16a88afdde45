/*
 * Carries out FileMasking's two passes over one input. ListAddresses rewinds the reader and fills
 * the address table, in blocks across threads when possible and otherwise in one streaming pass.
 * WritePasses rewinds again and streams each chunk through StreamingMasker and then
 * ExtendedScanner into a TextWriter, then writes the trailing bytes and closes the writer. The
 * input's state is compared with its opened state between and after the passes. A write pass that
 * reads a different unit count or different trailing bytes than the listing pass throws as a
 * changed file. WriteMaskedCopy writes into a PendingFile that takes the output's place only once
 * the copy is complete.
 */
#include "run/file_masking.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "engine/detail/fold_hash.h"
#include "engine/extended_scanner.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "files/budgeted_table_memory.h"
#include "files/paths.h"
#include "files/pending_file.h"
#include "run/file_check.h"
#include "run/output_check.h"
#include "run/read_ahead.h"

namespace veilmark {
namespace {

std::unique_ptr<TextWriter> OpenTextWriter(AdoptedDescriptor descriptor, TextFormat format) {
    return std::make_unique<TextWriter>(std::move(descriptor), format);
}

// Atomic, so SetResultWriterOpener can swap the opener while PrepareMaskedCopy loads it on another
// thread.
std::atomic<ResultWriterOpener> resultWriterOpener{&OpenTextWriter};

// The result is never more readable by others than its input; the umask may take more away.
constexpr unsigned kPermissionBits = 0777;

// Calls the action's templated call operator with the unit type for the format's width: 1 gives
// char, 2 gives char16_t, and any other width gives char32_t.
template <class Action>
void DispatchOnWidth(TextFormat format, Action&& action) {
    switch (UnitWidth(format)) {
        case 1:
            action.template operator()<char>();
            break;
        case 2:
            action.template operator()<char16_t>();
            break;
        default:
            action.template operator()<char32_t>();
            break;
    }
}

// A size of zero or below gives 0, which makes TellShare report nothing.
std::uint64_t OpenedSize(const TextReader& reader) {
    const std::int64_t size = reader.OpenedState().size;
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

}  // namespace

void SetResultWriterOpener(ResultWriterOpener opener) {
    // nullptr restores OpenTextWriter.
    resultWriterOpener.store(opener != nullptr ? opener : &OpenTextWriter);
}

// sizeInBytes_ is declared after reader_, so OpenedSize reads a reader that is already open.
FileMasking::FileMasking(const std::string& input, std::size_t chunkUnits,
                         const std::atomic<bool>* stop, Reporter& engineReporter)
    : input_(input),
      inputHasPath_(true),
      chunkUnits_(chunkUnits),
      reader_(input, chunkUnits),
      stop_(stop),
      engineReporter_(engineReporter),
      sizeInBytes_(OpenedSize(reader_)) {}

// inputHasPath_ false: input_ holds only a name for messages, so ThrowIfInputChanged skips the
// look by path.
FileMasking::FileMasking(FileDescriptor input, const std::string& name, std::size_t chunkUnits,
                         const std::atomic<bool>* stop, Reporter& engineReporter)
    : input_(name),
      inputHasPath_(false),
      chunkUnits_(chunkUnits),
      reader_(std::move(input), name, chunkUnits),
      stop_(stop),
      engineReporter_(engineReporter),
      sizeInBytes_(OpenedSize(reader_)) {}

// An output with no folder part spills into ".". The assignment replaces the whole table.
void FileMasking::SpillBeside(const std::string& output) {
    const std::string folder = GetFolderPath(output);
    addresses_ = AddressTable(MakeBudgetedTableMemory(folder.empty() ? "." : folder));
}

void FileMasking::TellShare(std::uint64_t unitsRead) const {
    if (!shareListener_ || sizeInBytes_ == 0) {
        return;
    }
    // For example, take a 1,000-byte UTF-16 file with 250 units listed: 500 bytes over 2,000 gives
    // a share of 0.25. The writing pass adds its units to listedUnits_, so the share keeps growing
    // to near 1, and min keeps it from going past 1.
    const double bytesRead = static_cast<double>(unitsRead * UnitWidth(reader_.Format()));
    shareListener_(std::min(1.0, bytesRead / (2.0 * static_cast<double>(sizeInBytes_))));
}

void FileMasking::ThrowIfStopped() const {
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
        throw RunStopped{};
    }
}

void FileMasking::ThrowIfReported() const {
    // count grows with every report that passes through engineReporter_, so one report from either
    // pass fails the file.
    if (engineReporter_.count > 0) {
        throw MaskingReported(input_);
    }
}

void FileMasking::ThrowInputChanged() const {
    throw std::runtime_error("cannot read file " + input_ +
                             ": the file changed while it was being masked");
}

// The open file's current state must match its opened state. For a path input, the state found by
// that path must also exist and match.
void FileMasking::ThrowIfInputChanged() const {
    const FileState& opened = reader_.OpenedState();
    if (reader_.CurrentState() != opened) {
        ThrowInputChanged();
    }
    // Another file renamed over the input leaves the open one as it was; its name tells.
    if (inputHasPath_) {
        const std::optional<FileState> byName = StateOfPath(input_);
        if (!byName || *byName != opened) {
            ThrowInputChanged();
        }
    }
}

std::size_t FileMasking::LongAddressUnits() const {
    // Never below two chunks, whatever SetLongAddressUnits gave.
    return std::max(longAddressUnits_, 2 * chunkUnits_);
}

template <CodeUnit Unit>
void FileMasking::ListPass() {
    StreamingLister<Unit> lister(addresses_, engineReporter_);
    // Tokens are carried whole up to the smaller of the two limits. Longer ones are read again
    // through ReadAgain, and addresses past LongAddressUnits are kept by place.
    lister.CarryAtMost(std::min(kCarriedTokenUnits, LongAddressUnits()), ReadAgain<Unit>());
    lister.KeepByPlaceBeyond(LongAddressUnits());
    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::basic_string<Unit> chunk;
    try {
        // Stop is checked before the first chunk and after each one.
        for (ThrowIfStopped(); chunks.Next(chunk); ThrowIfStopped()) {
            // listedUnits_ is the total the writing pass must match exactly.
            listedUnits_ += chunk.size();
            lister.Feed(chunk);
            TellShare(listedUnits_);
        }
        lister.Finish();
    } catch (const TextChanged&) {
        ThrowInputChanged();
    }
}

void FileMasking::ListAddresses() {
    // Clearing and rewinding let a repeated call start from nothing.
    addresses_.Clear();
    listedUnits_ = 0;
    reader_.Rewind();
    DispatchOnWidth(reader_.Format(), [this]<class Unit>() {
        // The blocked pass is tried first; a false return, having done nothing, falls back to the
        // single pass.
        if (!InBlocks() || !ListPassInBlocks<Unit>()) {
            ListPass<Unit>();
        }
    });
    ThrowIfReported();
    // listedTrailing_ is kept so the writing pass can compare the trailing bytes it reads.
    listedTrailing_ = reader_.TrailingBytes();
    listed_ = true;
}

template <CodeUnit Unit>
void FileMasking::WritePass(TextWriter& writer, MaskMode mode, FileCounts& counts) {
    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::basic_string<Unit> chunk;
    std::uint64_t units = 0;
    auto nextChunk = [&] {
        if (!NextChunkToWrite(chunks, chunk, units)) {
            return false;
        }
        // The share continues from where the listing pass ended.
        TellShare(listedUnits_ + units);
        return true;
    };

    // The masked copy passes the extended recogniser last: extended, it masks what the fixed
    // pattern left; otherwise it only counts that, and the copy passes unchanged.
    std::unordered_set<std::uint64_t> extendedAddresses;
    // Only an extended masking needs to hear of each address: a plain one counts them.
    typename ExtendedScanner<Unit>::Listener noteAddress;
    if (extended_) {
        noteAddress = [&](const FoundAddress<Unit>& found) {
            extendedAddresses.insert(detail::FoldedHash(found.text));
        };
    }
    ExtendedScanner<Unit> extended(ByteTextOf(reader_.Format()), mode, extended_,
                                   std::move(noteAddress));
    // With no listed addresses there is no masker; occurrences stays 0 unless the extended count
    // adds to it.
    if (addresses_.empty()) {
        while (nextChunk()) {
            writer.Write(extended.Feed(chunk));
        }
    } else {
        StreamingMasker<Unit> masker(addresses_, mode);
        masker.ReadAgainFrom(ReadAgain<Unit>());
        try {
            while (nextChunk()) {
                // The masker's output feeds the extended scanner. masker.Finish flushes its held
                // units before extended.Finish flushes the scanner's.
                writer.Write(extended.Feed(masker.Feed(chunk)));
            }
            writer.Write(extended.Feed(masker.Finish()));
        } catch (const TextChanged&) {
            ThrowInputChanged();
        }
        counts.occurrences = masker.Occurrences();
    }
    writer.Write(extended.Finish());
    // When extended, what the scanner masked adds to occurrences, and its distinct folded hashes
    // add to addresses. Otherwise that count goes to leftAsIs.
    if (extended_) {
        counts.occurrences += extended.Unmasked();
        counts.addresses += extendedAddresses.size();
    } else {
        counts.leftAsIs = extended.Unmasked();
    }
    // A file that shrank, or whose trailing bytes differ from the listing pass, has changed.
    if (units != listedUnits_ || reader_.TrailingBytes() != listedTrailing_) {
        ThrowInputChanged();
    }
}

FileCounts FileMasking::WritePasses(TextWriter& writer, MaskMode mode) {
    if (!listed_) {
        // Lists first when no listing has been done yet.
        ListAddresses();
    }
    // Between the passes: what the first pass listed must be what the second one masks. A file
    // held whole gives both passes the same bytes; the look after the copy covers its read.
    if (!reader_.HoldsWholeFile()) {
        ThrowIfInputChanged();
    }
    reader_.Rewind();
    FileCounts counts;
    counts.addresses = addresses_.size();
    DispatchOnWidth(reader_.Format(), [&]<class Unit>() {
        if (!InBlocks() || !WritePassInBlocks<Unit>(writer, mode, counts)) {
            WritePass<Unit>(writer, mode, counts);
        }
    });
    writer.WriteTrailingBytes(reader_.TrailingBytes());
    writer.Close();
    // This look after Close covers the reads made by the writing pass.
    ThrowIfInputChanged();
    return counts;
}

PreparedCopy FileMasking::PrepareMaskedCopy(const std::string& output, MaskMode mode) {
    if (!listed_) {
        ListAddresses();
    }
    PreparedCopy copy;
    copy.file =
        std::make_unique<PendingFile>(output, reader_.OpenedState().permissions & kPermissionBits);
    const std::unique_ptr<TextWriter> writer = resultWriterOpener.load()(
        AdoptedDescriptor{copy.file->OpenForWriting().Release(), output}, reader_.Format());
    copy.counts = WritePasses(*writer, mode);
    // Records the input's identity as it was opened.
    copy.input = InputIdentity();
    return copy;
}

FileCounts FileMasking::WriteMaskedCopy(const std::string& output, MaskMode mode) {
    if (inputHasPath_) {
        // Only a path input has an identity to compare with the output's place.
        EnsureOutputCanBeWritten(OutputPlace{StateOfPath(output), InputIdentity()}, output);
    }
    const PreparedCopy copy = PrepareMaskedCopy(output, mode);
    // The copy takes the output's place only after WritePasses has closed it and checked the
    // input; resultIdentity_ is then read from the placed file.
    copy.file->Place();
    resultIdentity_ = copy.file->State().identity;
    if (shareListener_) {
        // Reports 1 only after the copy is placed.
        shareListener_(1.0);
    }
    return copy.counts;
}

FileCounts FileMasking::WriteMaskedCopyTo(TextWriter& writer, MaskMode mode) {
    // Lists first when needed, like the other writes; the caller owns the writer, which
    // WritePasses closes.
    return WritePasses(writer, mode);
}

}  // namespace veilmark
