#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/code_units.h"
#include "engine/streaming_lister.h"
#include "files/text_stream.h"

namespace veilmark {

// The listing pass carries a token across chunks whole up to this many units; a longer one is
// read again from the file when it ends as an address, so a token costs no memory by its length.
inline constexpr std::size_t kCarriedTokenUnits = std::size_t{1} << 20;

// The listing pass's second look at its input: a token too long to carry whole across chunks
// is read again from here when it ends as an address. Places only move forward, so the file is
// read at most once more however many long tokens it holds; it is opened on first need, as the
// very file that original reads (not whatever file has its name by then).
template <CodeUnit Unit>
class TokenRereader {
public:
    TokenRereader(const TextReader& original, std::size_t chunkUnits)
        : original_(&original), chunkUnits_(chunkUnits) {}

    // The units [offset, offset + count) after the mark; offsets never go back. Throws
    // std::system_error, or TextChanged when the file ends before them.
    std::basic_string<Unit> Read(std::uint64_t offset, std::size_t count) {
        if (reader_ == nullptr) {
            reader_ = original_->Reopen(chunkUnits_);
        }
        std::basic_string<Unit> units;
        units.reserve(count);
        while (units.size() < count) {
            if (used_ == chunk_.size()) {
                chunkStart_ += chunk_.size();
                used_ = 0;
                if (!reader_->Next(chunk_)) {
                    throw TextChanged();
                }
                continue;
            }
            if (chunkStart_ + chunk_.size() <= offset) {
                used_ = chunk_.size();
                continue;
            }
            if (chunkStart_ + used_ < offset) {
                used_ = static_cast<std::size_t>(offset - chunkStart_);
            }
            const std::size_t take = std::min(count - units.size(), chunk_.size() - used_);
            units.append(chunk_, used_, take);
            used_ += take;
        }
        return units;
    }

private:
    const TextReader* original_;
    std::size_t chunkUnits_;
    std::unique_ptr<TextReader> reader_;
    std::basic_string<Unit> chunk_;
    std::uint64_t chunkStart_ = 0;  // the offset of chunk_'s first unit
    std::size_t used_ = 0;          // chunk_'s units passed over or handed out
};

}  // namespace veilmark
