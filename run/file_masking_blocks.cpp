// The two passes of FileMasking with the file cut into blocks that several threads list and mask
// side by side. Blocks begin and end at safe cuts, where every recogniser's findings on either
// side are those of the whole text, so each block is listed and masked as a text of its own; the
// file's thread adds each block's addresses to the table and writes each masked block in the
// file's order, which gives the table and the copy of a pass over the whole file, byte for byte.
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/block_lister.h"
#include "engine/detail/fold_hash.h"
#include "engine/extended_scanner.h"
#include "engine/safe_cut.h"
#include "engine/streaming_lister.h"
#include "engine/streaming_masker.h"
#include "run/block_workers.h"
#include "run/file_check.h"
#include "run/file_masking.h"
#include "run/read_ahead.h"
#include "run/read_write_gate.h"
#include "run/token_rereader.h"

namespace veilmark {
namespace {

// A file shorter than this many chunks is not worth the threads' start.
constexpr std::uint64_t kChunksForBlocks = 4;

// Cuts a text that arrives in chunks into blocks for the workers. A block is a chunk from just
// after its first safe cut on, followed by the next chunk's units up to that chunk's first safe
// cut: each chunk moves into a block whole, and only the few units before its first safe cut are
// copied. A chunk without any safe cut starts a run instead, which goes to run chunk by chunk
// until a safe cut ends it, to be worked on in order with its state carried across; the blocks
// before it are taken first. So no block grows much past a chunk, whatever the text.
template <CodeUnit Unit, class Block, class Next, class Take, class Run>
void CutIntoBlocks(Next&& next, BlockWorkers<Block>& workers, const Take& take, Run& run) {
    std::basic_string<Unit> chunk;
    Block* pending = nullptr;  // filled from a chunk, waiting for the next chunk's first units
    bool inRun = false;
    const auto startBlock = [&](std::size_t start) {
        Block& block = workers.Free(take);
        block.text.swap(chunk);  // the chunk's memory goes back to the reader
        block.start = start;
        pending = &block;
    };
    for (bool first = true; next(chunk); first = false) {
        const std::basic_string_view<Unit> units(chunk);
        if (first) {
            startBlock(0);
            continue;
        }
        const std::size_t head = FirstSafeCutEnd(units);
        if (inRun) {
            if (head == 0) {
                run.Feed(units);
                continue;
            }
            run.Feed(units.substr(0, head));
            run.End();
            inRun = false;
            startBlock(head);
            continue;
        }
        if (head != 0) {
            if (pending != nullptr) {
                pending->text.append(units.substr(0, head));
                workers.Submit();
            }
            startBlock(head);
            continue;
        }
        // The block waiting ends at its last safe cut; what follows it begins the run.
        std::basic_string<Unit> rest;
        if (pending != nullptr) {
            const std::basic_string_view<Unit> text(pending->text);
            const std::size_t end = pending->start + SafeCutEnd(text.substr(pending->start));
            rest.assign(text.substr(end));
            pending->text.resize(end);
            if (end > pending->start) {
                workers.Submit();
            }
            pending = nullptr;
        }
        workers.Drain(take);
        run.Start();
        run.Feed(rest);
        run.Feed(units);
        inRun = true;
    }
    if (inRun) {
        run.End();
    } else if (pending != nullptr) {
        workers.Submit();
    }
    workers.Drain(take);
}

template <CodeUnit Unit>
struct ListedBlock {
    std::basic_string<Unit> text;
    std::size_t start = 0;  // the block's first unit in text
    BlockLister<Unit> lister;
};

template <CodeUnit Unit>
struct MaskedBlock {
    std::basic_string<Unit> text;  // masked in place
    std::size_t start = 0;
    std::uint64_t occurrences = 0;
    std::uint64_t unmasked = 0;
    std::vector<std::uint64_t> extendedAddresses;  // their folded hashes
};

template <class Block>
auto BlockUnits(const Block& block) {
    using Unit = typename decltype(block.text)::value_type;
    return std::basic_string_view<Unit>(block.text).substr(block.start);
}

}  // namespace

bool FileMasking::InBlocks() const {
    const std::uint64_t units = sizeInBytes_ / UnitWidth(reader_.Format());
    return threads_ > 1 && units >= kChunksForBlocks * chunkUnits_;
}

template <CodeUnit Unit>
bool FileMasking::ListPassInBlocks() {
    // The threads look the table up while the file's thread adds to it, each in turn.
    ReadWriteGate gate;
    std::optional<BlockWorkers<ListedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&](ListedBlock<Unit>& block) {
            block.lister.List(BlockUnits(block));
            const std::shared_lock reading(gate);
            block.lister.LeaveOutListed(addresses_);
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::uint64_t done = 0;
    // Once the table refused an address, the listing has failed: one report says why.
    bool refused = false;
    const auto addBlock = [&](ListedBlock<Unit>& block) {
        if (!refused) {
            const std::unique_lock writing(gate);
            refused = !block.lister.AddTo(addresses_, engineReporter_);
        }
        done += BlockUnits(block).size();
        TellShare(done);
    };

    // A run without a safe cut is listed on the file's thread, in order; a token in it too long
    // to carry is read again from its place in the file.
    TokenRereader<Unit> rereader(reader_, chunkUnits_);
    struct Run {
        FileMasking& masking;
        TokenRereader<Unit>& rereader;
        std::uint64_t& done;
        const bool& refused;
        std::unique_ptr<StreamingLister<Unit>> lister;

        void Start() {
            if (refused) {
                return;
            }
            lister = std::make_unique<StreamingLister<Unit>>(masking.addresses_,
                                                             masking.engineReporter_);
            const std::uint64_t start = done;
            lister->CarryAtMost(kCarriedTokenUnits,
                                [this, start](std::uint64_t offset, std::size_t count) {
                                    return rereader.Read(start + offset, count);
                                });
        }
        void Feed(std::basic_string_view<Unit> units) {
            if (lister) {
                lister->Feed(units);
            }
            done += units.size();
            masking.TellShare(done);
        }
        void End() {
            if (lister) {
                lister->Finish();
                lister.reset();
            }
        }
    } run{*this, rereader, done, refused, nullptr};

    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    try {
        CutIntoBlocks<Unit>(
            [&](std::basic_string<Unit>& chunk) {
                ThrowIfStopped();
                if (!chunks.Next(chunk)) {
                    return false;
                }
                listedUnits_ += chunk.size();
                return true;
            },
            *workers, addBlock, run);
    } catch (const TextChanged&) {
        ThrowInputChanged();
    }
    return true;
}

template <CodeUnit Unit>
bool FileMasking::WritePassInBlocks(TextWriter& writer, MaskMode mode, FileCounts& counts) {
    const ByteText bytes = ByteTextOf(reader_.Format());
    const bool extended = extended_;
    const AddressTable& table = addresses_;
    std::optional<BlockWorkers<MaskedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&table, bytes, mode, extended](MaskedBlock<Unit>& block) {
            block.extendedAddresses.clear();
            typename ExtendedScanner<Unit>::Listener noteAddress;
            if (extended) {
                noteAddress = [&block](const FoundAddress<Unit>& found) {
                    block.extendedAddresses.push_back(detail::FoldedHash(found.text));
                };
            }
            block.occurrences = 0;
            if (!table.empty()) {
                StreamingMasker<Unit> masker(table, mode);
                masker.MaskInPlace(block.text, block.start);
                block.occurrences = masker.Occurrences();
            }
            ExtendedScanner<Unit> scanner(bytes, mode, extended, std::move(noteAddress));
            scanner.MaskInPlace(block.text, block.start);
            block.unmasked = scanner.Unmasked();
        });
    } catch (const std::system_error&) {
        return false;
    }

    std::uint64_t occurrences = 0;
    std::uint64_t unmasked = 0;
    std::unordered_set<std::uint64_t> extendedAddresses;
    std::uint64_t done = 0;
    const auto writeBlock = [&](MaskedBlock<Unit>& block) {
        writer.Write(BlockUnits(block));
        occurrences += block.occurrences;
        unmasked += block.unmasked;
        extendedAddresses.insert(block.extendedAddresses.begin(), block.extendedAddresses.end());
        done += BlockUnits(block).size();
        TellShare(listedUnits_ + done);
    };

    // A run without a safe cut is masked on the file's thread, in order.
    struct Run {
        FileMasking& masking;
        TextWriter& writer;
        MaskMode mode;
        std::uint64_t& occurrences;
        std::uint64_t& unmasked;
        std::unordered_set<std::uint64_t>& extendedAddresses;
        std::uint64_t& done;
        std::optional<StreamingMasker<Unit>> masker;
        std::optional<ExtendedScanner<Unit>> scanner;

        void Start() {
            typename ExtendedScanner<Unit>::Listener noteAddress;
            if (masking.extended_) {
                noteAddress = [this](const FoundAddress<Unit>& found) {
                    extendedAddresses.insert(detail::FoldedHash(found.text));
                };
            }
            scanner.emplace(ByteTextOf(masking.reader_.Format()), mode, masking.extended_,
                            std::move(noteAddress));
            if (!masking.addresses_.empty()) {
                masker.emplace(masking.addresses_, mode);
            }
        }
        void Feed(std::basic_string_view<Unit> units) {
            writer.Write(scanner->Feed(masker ? masker->Feed(units) : units));
            done += units.size();
            masking.TellShare(masking.listedUnits_ + done);
        }
        void End() {
            if (masker) {
                writer.Write(scanner->Feed(masker->Finish()));
                occurrences += masker->Occurrences();
            }
            writer.Write(scanner->Finish());
            unmasked += scanner->Unmasked();
            masker.reset();
            scanner.reset();
        }
    } run{*this, writer, mode, occurrences, unmasked, extendedAddresses, done, {}, {}};

    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::uint64_t units = 0;
    CutIntoBlocks<Unit>(
        [&](std::basic_string<Unit>& chunk) { return NextChunkToWrite(chunks, chunk, units); },
        *workers, writeBlock, run);

    counts.occurrences = occurrences;
    if (extended_) {
        counts.occurrences += unmasked;
        counts.addresses += extendedAddresses.size();
    } else {
        counts.leftAsIs = unmasked;
    }
    if (units != listedUnits_ || reader_.TrailingBytes() != listedTrailing_) {
        ThrowInputChanged();
    }
    return true;
}

template bool FileMasking::ListPassInBlocks<char>();
template bool FileMasking::ListPassInBlocks<char16_t>();
template bool FileMasking::ListPassInBlocks<char32_t>();
template bool FileMasking::WritePassInBlocks<char>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassInBlocks<char16_t>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassInBlocks<char32_t>(TextWriter&, MaskMode, FileCounts&);

}  // namespace veilmark
