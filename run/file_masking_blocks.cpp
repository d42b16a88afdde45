// The two passes of FileMasking with the file cut into blocks that several threads list and mask
// side by side. Blocks begin and end at safe cuts, where every recogniser's findings on either
// side are those of the whole text, so each block is listed and masked as a text of its own; the
// file's thread adds each block's addresses to the table and writes each masked block in the
// file's order, which gives the table and the copy of a pass over the whole file, byte for byte.
#include <algorithm>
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

// Masks a block's units in place, from its start on, with both recognisers, and notes what it
// found there for the file's counts.
template <class Block>
void MaskBlock(const AddressTable& table, ByteText bytes, MaskMode mode, bool extended,
               Block& block) {
    using Unit = typename decltype(block.text)::value_type;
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
}

// Lists a block, then leaves out what the file's table already holds; the table is looked up
// only while no block is being added to it.
template <CodeUnit Unit>
void ListBlock(BlockLister<Unit>& lister, std::basic_string_view<Unit> units, ReadWriteGate& gate,
               const AddressTable& table) {
    lister.List(units);
    const std::shared_lock reading(gate);
    lister.LeaveOutListed(table);
}

// What the masked blocks and runs of one file add up to.
struct MaskedTally {
    std::uint64_t occurrences = 0;
    std::uint64_t unmasked = 0;
    std::unordered_set<std::uint64_t> extendedAddresses;

    template <class Block>
    void Add(const Block& block) {
        occurrences += block.occurrences;
        unmasked += block.unmasked;
        extendedAddresses.insert(block.extendedAddresses.begin(), block.extendedAddresses.end());
    }

    void Into(FileCounts& counts, bool extended) const {
        counts.occurrences = occurrences;
        if (extended) {
            counts.occurrences += unmasked;
            counts.addresses += extendedAddresses.size();
        } else {
            counts.leftAsIs = unmasked;
        }
    }
};

// Whether the file holds units past units now: read once its blocks were read by their places.
template <CodeUnit Unit>
bool HoldsUnitsPast(TextReader& reader, std::uint64_t units) {
    reader.SkipTo(units);
    std::basic_string<Unit> more;
    return reader.Next(more);
}

// A block that the thread working on it reads from the file itself: the units of chunk number
// chunk from just after its first safe cut (the text's start for the first chunk) to just after
// the next chunk's first safe cut (the text's end for the last chunk). These are the blocks of
// CutIntoBlocks, with no thread between the file and the workers.
template <CodeUnit Unit>
struct PlacedBlock {
    std::uint64_t chunk = 0;
    std::basic_string<Unit> text;  // units from the chunk's first on
    std::uint64_t first = 0;       // text[0]'s offset in the file's units
    std::size_t start = 0;         // the block's first unit in text
    std::size_t end = 0;           // just after its last
    bool uncut = false;            // the chunk, or the next one, holds no safe cut
    bool shorter = false;          // the file ended before the units it held when opened
};

// Appends the units [offset, offset + count) of the file to text; false when the file ends
// before them. text keeps its size from one block to the next, so that only what it grows by is
// cleared first.
template <CodeUnit Unit>
bool AppendUnitsAt(const TextReader& reader, std::uint64_t offset, std::size_t count,
                   std::basic_string<Unit>& text, std::size_t& size) {
    if (text.size() < size + count) {
        text.resize(size + count);
    }
    const std::size_t got = reader.ReadAt<Unit>(offset, text.data() + size, count);
    size += got;
    return got == count;
}

template <CodeUnit Unit>
void ReadPlacedBlock(const TextReader& reader, std::uint64_t units, std::size_t chunkUnits,
                     PlacedBlock<Unit>& block) {
    block.first = block.chunk * chunkUnits;
    block.uncut = block.shorter = false;
    const std::uint64_t chunkEnd = std::min<std::uint64_t>(block.first + chunkUnits, units);
    std::size_t size = 0;
    if (!AppendUnitsAt(reader, block.first, static_cast<std::size_t>(chunkEnd - block.first),
                       block.text, size)) {
        block.shorter = true;
        return;
    }
    const std::basic_string_view<Unit> chunk(block.text.data(), size);
    block.start = block.chunk == 0 ? 0 : FirstSafeCutEnd(chunk);
    if (block.chunk > 0 && block.start == 0) {
        block.uncut = true;
        return;
    }
    block.end = size;
    if (chunkEnd < units) {
        // The next chunk's units up to its first safe cut, read a little at a time: most
        // chunks have one within their first few units.
        const std::uint64_t nextEnd = std::min<std::uint64_t>(chunkEnd + chunkUnits, units);
        const std::size_t step = std::max<std::size_t>(chunkUnits / 64, 64);
        std::size_t cut = 0;
        for (std::uint64_t at = chunkEnd; cut == 0 && at < nextEnd;) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(step, nextEnd - at));
            const std::size_t before = size;
            if (!AppendUnitsAt(reader, at, count, block.text, size)) {
                block.shorter = true;
                return;
            }
            const std::size_t found =
                FirstSafeCutEnd(std::basic_string_view<Unit>(block.text.data() + before, count));
            cut = found == 0 ? 0 : before + found;
            at += count;
        }
        if (cut == 0) {
            block.uncut = true;
            return;
        }
        block.end = cut;
    }
    block.text.resize(block.end);
}

template <CodeUnit Unit>
struct PlacedListedBlock : PlacedBlock<Unit> {
    BlockLister<Unit> lister;
};

template <CodeUnit Unit>
struct PlacedMaskedBlock : PlacedBlock<Unit> {
    std::uint64_t occurrences = 0;
    std::uint64_t unmasked = 0;
    std::vector<std::uint64_t> extendedAddresses;  // their folded hashes
};

template <class Block>
auto PlacedUnits(const Block& block) {
    using Unit = typename decltype(block.text)::value_type;
    return std::basic_string_view<Unit>(block.text).substr(block.start, block.end - block.start);
}

}  // namespace

std::uint64_t FileMasking::OpenedUnits() const {
    const auto bytes =
        static_cast<std::uint64_t>(std::max<long long>(reader_.OpenedState().size, 0));
    const std::uint64_t mark = MarkBytes(reader_.Format()).size();
    return bytes > mark ? (bytes - mark) / UnitWidth(reader_.Format()) : 0;
}

template <CodeUnit Unit>
bool FileMasking::ListPassPlaced() {
    const std::uint64_t units = OpenedUnits();
    const std::uint64_t chunks = (units + chunkUnits_ - 1) / chunkUnits_;
    // The threads look the table up while the file's thread adds to it, each in turn.
    ReadWriteGate gate;
    std::optional<BlockWorkers<PlacedListedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&](PlacedListedBlock<Unit>& block) {
            ReadPlacedBlock(reader_, units, chunkUnits_, block);
            if (block.uncut || block.shorter) {
                return;
            }
            ListBlock(block.lister, PlacedUnits(block), gate, addresses_);
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::uint64_t done = 0;
    bool uncut = false;
    // Once the table refused an address, the listing has failed: one report says why.
    bool refused = false;
    const auto addBlock = [&](PlacedListedBlock<Unit>& block) {
        if (block.shorter) {
            ThrowInputChanged();
        }
        uncut = uncut || block.uncut;
        if (uncut) {
            return;
        }
        if (!refused) {
            const std::unique_lock writing(gate);
            refused = !block.lister.AddTo(addresses_, engineReporter_);
        }
        done += PlacedUnits(block).size();
        TellShare(done);
    };
    for (std::uint64_t chunk = 0; chunk < chunks && !uncut; ++chunk) {
        ThrowIfStopped();
        workers->Free(addBlock).chunk = chunk;
        workers->Submit();
    }
    workers->Drain(addBlock);
    if (uncut) {
        return false;
    }
    // A file that holds more units now than when it was opened has changed; the bytes after the
    // last whole unit are read as the sequential pass reads them.
    if (HoldsUnitsPast<Unit>(reader_, units)) {
        ThrowInputChanged();
    }
    listedUnits_ = units;
    listedInPlace_ = true;
    return true;
}

template <CodeUnit Unit>
bool FileMasking::WritePassPlaced(TextWriter& writer, MaskMode mode, FileCounts& counts) {
    const std::uint64_t units = listedUnits_;
    const std::uint64_t chunks = (units + chunkUnits_ - 1) / chunkUnits_;
    const ByteText bytes = ByteTextOf(reader_.Format());
    const bool extended = extended_;
    const AddressTable& table = addresses_;
    const TextReader& reader = reader_;
    const std::size_t chunkUnits = chunkUnits_;
    std::optional<BlockWorkers<PlacedMaskedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&table, &reader, &writer, units, chunkUnits, bytes, mode,
                                   extended](PlacedMaskedBlock<Unit>& block) {
            ReadPlacedBlock(reader, units, chunkUnits, block);
            if (block.uncut || block.shorter) {
                return;
            }
            MaskBlock(table, bytes, mode, extended, block);
            writer.WriteAt(block.first + block.start, block.text.data() + block.start,
                           block.end - block.start);
        });
    } catch (const std::system_error&) {
        return false;
    }
    writer.SkipUnits(units);

    MaskedTally tally;
    std::uint64_t done = 0;
    const auto tallyBlock = [&](PlacedMaskedBlock<Unit>& block) {
        // The listing pass found a safe cut in every chunk of this very file.
        if (block.shorter || block.uncut) {
            ThrowInputChanged();
        }
        tally.Add(block);
        done += PlacedUnits(block).size();
        TellShare(listedUnits_ + done);
    };
    for (std::uint64_t chunk = 0; chunk < chunks; ++chunk) {
        ThrowIfStopped();
        workers->Free(tallyBlock).chunk = chunk;
        workers->Submit();
    }
    workers->Drain(tallyBlock);

    tally.Into(counts, extended_);
    if (HoldsUnitsPast<Unit>(reader_, units) || reader_.TrailingBytes() != listedTrailing_) {
        ThrowInputChanged();
    }
    return true;
}

bool FileMasking::InBlocks() const {
    const std::uint64_t units = sizeInBytes_ / UnitWidth(reader_.Format());
    return threads_ > 1 && units >= kChunksForBlocks * chunkUnits_;
}

template <CodeUnit Unit>
bool FileMasking::ListPassInBlocks() {
    listedInPlace_ = false;
    if (ListPassPlaced<Unit>()) {
        return true;
    }
    // Some chunk holds no safe cut: the blocks come from one reader after all, and a stretch
    // without a safe cut is listed in order on this thread.
    addresses_.Clear();
    listedUnits_ = 0;
    reader_.Rewind();
    // The threads look the table up while the file's thread adds to it, each in turn.
    ReadWriteGate gate;
    std::optional<BlockWorkers<ListedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&](ListedBlock<Unit>& block) {
            ListBlock(block.lister, BlockUnits(block), gate, addresses_);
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
    struct Run {
        FileMasking& masking;
        std::uint64_t& done;
        const bool& refused;
        std::unique_ptr<StreamingLister<Unit>> lister;

        void Start() {
            if (refused) {
                return;
            }
            lister = std::make_unique<StreamingLister<Unit>>(masking.addresses_,
                                                             masking.engineReporter_);
            lister->CarryAtMost(std::min(kCarriedTokenUnits, masking.LongAddressUnits()),
                                masking.ReadAgain<Unit>(), done);
            lister->KeepByPlaceBeyond(masking.LongAddressUnits());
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
    } run{*this, done, refused, nullptr};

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
    if (listedInPlace_ && writer.TakesWritesAt() && WritePassPlaced<Unit>(writer, mode, counts)) {
        return true;
    }
    const ByteText bytes = ByteTextOf(reader_.Format());
    const bool extended = extended_;
    const AddressTable& table = addresses_;
    std::optional<BlockWorkers<MaskedBlock<Unit>>> workers;
    try {
        workers.emplace(threads_, [&table, bytes, mode, extended](MaskedBlock<Unit>& block) {
            MaskBlock(table, bytes, mode, extended, block);
        });
    } catch (const std::system_error&) {
        return false;
    }

    MaskedTally tally;
    std::uint64_t done = 0;
    const auto writeBlock = [&](MaskedBlock<Unit>& block) {
        writer.Write(BlockUnits(block));
        tally.Add(block);
        done += BlockUnits(block).size();
        TellShare(listedUnits_ + done);
    };

    // A run without a safe cut is masked on the file's thread, in order.
    struct Run {
        FileMasking& masking;
        TextWriter& writer;
        MaskMode mode;
        MaskedTally& tally;
        std::uint64_t& done;
        std::optional<StreamingMasker<Unit>> masker;
        std::optional<ExtendedScanner<Unit>> scanner;

        void Start() {
            typename ExtendedScanner<Unit>::Listener noteAddress;
            if (masking.extended_) {
                noteAddress = [this](const FoundAddress<Unit>& found) {
                    tally.extendedAddresses.insert(detail::FoldedHash(found.text));
                };
            }
            scanner.emplace(ByteTextOf(masking.reader_.Format()), mode, masking.extended_,
                            std::move(noteAddress));
            if (!masking.addresses_.empty()) {
                masker.emplace(masking.addresses_, mode);
                masker->ReadAgainFrom(masking.ReadAgain<Unit>(), done);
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
                tally.occurrences += masker->Occurrences();
            }
            writer.Write(scanner->Finish());
            tally.unmasked += scanner->Unmasked();
            masker.reset();
            scanner.reset();
        }
    } run{*this, writer, mode, tally, done, {}, {}};

    ReadAhead<Unit> chunks(reader_, chunkUnits_);
    std::uint64_t units = 0;
    try {
        CutIntoBlocks<Unit>(
            [&](std::basic_string<Unit>& chunk) { return NextChunkToWrite(chunks, chunk, units); },
            *workers, writeBlock, run);
    } catch (const TextChanged&) {
        ThrowInputChanged();
    }

    tally.Into(counts, extended_);
    if (units != listedUnits_ || reader_.TrailingBytes() != listedTrailing_) {
        ThrowInputChanged();
    }
    return true;
}

template bool FileMasking::ListPassPlaced<char>();
template bool FileMasking::ListPassPlaced<char16_t>();
template bool FileMasking::ListPassPlaced<char32_t>();
template bool FileMasking::WritePassPlaced<char>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassPlaced<char16_t>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassPlaced<char32_t>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::ListPassInBlocks<char>();
template bool FileMasking::ListPassInBlocks<char16_t>();
template bool FileMasking::ListPassInBlocks<char32_t>();
template bool FileMasking::WritePassInBlocks<char>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassInBlocks<char16_t>(TextWriter&, MaskMode, FileCounts&);
template bool FileMasking::WritePassInBlocks<char32_t>(TextWriter&, MaskMode, FileCounts&);

}  // namespace veilmark
