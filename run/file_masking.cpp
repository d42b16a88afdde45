#include "run/file_masking.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "files/file_descriptor.h"
#include "run/read_ahead.h"
#include "run/same_file.h"
#include "run/temporary_file.h"
#include "run/token_rereader.h"

namespace veilmark {
namespace {

constexpr int kTemporaryNameAttempts = 100;
// The listing pass carries a token across chunks whole up to this many units; a longer one is
// read again from the file when it ends as an address, so a token costs no memory by its length.
constexpr std::size_t kCarriedTokenUnits = std::size_t{1} << 20;

std::unique_ptr<TextWriter> OpenTextWriter(const std::string& path, TextFormat format) {
    return std::make_unique<TextWriter>(path, format);
}

std::atomic<TemporaryWriterOpener> temporaryWriterOpener{&OpenTextWriter};

[[noreturn]] void ThrowInputChanged(const std::string& input) {
    throw std::runtime_error("cannot read file " + input +
                             ": the file changed while it was being masked");
}

// Creates the writer on a fresh temporary name, trying again while a name is taken, and arms
// the guard with it the moment the file exists, so no outcome leaves it behind.
std::unique_ptr<TextWriter> CreateTemporary(const std::string& output, TextFormat format,
                                            TemporaryFileGuard& guard) {
    for (int attempt = 1;; ++attempt) {
        std::string name = TemporaryNameFor(output);
        try {
            auto writer = temporaryWriterOpener.load()(name, format);
            guard.Arm(std::move(name));
            return writer;
        } catch (const std::system_error& e) {
            if (e.code() == std::errc::file_exists && attempt < kTemporaryNameAttempts) {
                continue;
            }
            // The hidden name means nothing to the user; the output's folder is what failed.
            throw std::system_error(e.code(), "cannot create file " + output);
        }
    }
}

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

}  // namespace

void SetTemporaryWriterOpener(TemporaryWriterOpener opener) {
    temporaryWriterOpener.store(opener != nullptr ? opener : &OpenTextWriter);
}

FileMasking::FileMasking(const std::string& input, std::size_t chunkUnits,
                         const std::atomic<bool>* stop, Reporter& engineReporter)
    : input_(input),
      chunkUnits_(chunkUnits),
      reader_(input, chunkUnits),
      stop_(stop),
      engineReporter_(&engineReporter),
      sizeInBytes_(reader_.SizeInBytes()) {}

void FileMasking::TellShare(std::uint64_t unitsRead) const {
    if (!shareListener_ || sizeInBytes_ == 0) {
        return;
    }
    const double bytesRead = static_cast<double>(unitsRead) * UnitWidth(reader_.Format());
    shareListener_(std::min(1.0, bytesRead / (2.0 * static_cast<double>(sizeInBytes_))));
}

void FileMasking::ThrowIfStopped() const {
    if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
        throw RunStopped{};
    }
}

template <CodeUnit Unit>
void FileMasking::ListPass() {
    StreamingLister<Unit> lister(addresses_, *engineReporter_);
    TokenRereader<Unit> rereader(input_, chunkUnits_);
    lister.CarryAtMost(kCarriedTokenUnits, [&](std::uint64_t offset, std::size_t count) {
        return rereader.Read(offset, count);
    });
    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::basic_string<Unit> chunk;
    try {
        for (ThrowIfStopped(); chunks.Next(chunk); ThrowIfStopped()) {
            listedUnits_ += chunk.size();
            lister.Feed(chunk);
            TellShare(listedUnits_);
        }
        lister.Finish();
    } catch (const TextChanged&) {
        ThrowInputChanged(input_);
    }
}

void FileMasking::ListAddresses() {
    addresses_.Clear();
    listedUnits_ = 0;
    reader_.Rewind();
    DispatchOnWidth(reader_.Format(), [this]<class Unit>() { ListPass<Unit>(); });
    listedTrailing_ = reader_.TrailingBytes();
    listed_ = true;
}

template <CodeUnit Unit>
std::uint64_t FileMasking::WritePass(TextWriter& writer, MaskMode mode) {
    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::basic_string<Unit> chunk;
    std::uint64_t units = 0;
    auto nextChunk = [&] {
        ThrowIfStopped();
        if (!chunks.Next(chunk)) {
            return false;
        }
        units += chunk.size();
        if (units > listedUnits_) {
            ThrowInputChanged(input_);
        }
        TellShare(listedUnits_ + units);
        return true;
    };

    std::uint64_t occurrences = 0;
    if (addresses_.empty()) {
        // Nothing to replace: the copy is the input, chunk for chunk.
        while (nextChunk()) {
            writer.Write(std::basic_string_view<Unit>(chunk));
        }
    } else {
        StreamingMasker<Unit> masker(addresses_, mode);
        while (nextChunk()) {
            writer.Write(masker.Feed(chunk));
        }
        writer.Write(masker.Finish());
        occurrences = masker.Occurrences();
    }
    if (units != listedUnits_ || reader_.TrailingBytes() != listedTrailing_) {
        ThrowInputChanged(input_);
    }
    return occurrences;
}

FileCounts FileMasking::WriteMaskedCopy(const std::string& output, MaskMode mode) {
    if (!listed_) {
        ListAddresses();
    }
    EnsureOutputIsNotInput(input_, output);

    TemporaryFileGuard guard;
    std::unique_ptr<TextWriter> writer = CreateTemporary(output, reader_.Format(), guard);
    reader_.Rewind();

    FileCounts counts;
    counts.addresses = addresses_.size();
    DispatchOnWidth(reader_.Format(),
                    [&]<class Unit>() { counts.occurrences = WritePass<Unit>(*writer, mode); });
    writer->WriteTrailingBytes(reader_.TrailingBytes());
    writer->Close();
    writer.reset();

    if (std::rename(guard.path().c_str(), output.c_str()) != 0) {
        const int error = errno;
        ThrowSystemError(error, "cannot write file " + output);
    }
    guard.Keep();
    if (shareListener_) {
        shareListener_(1.0);
    }
    return counts;
}

}  // namespace veilmark
