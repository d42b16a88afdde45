#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "files/byte_order.h"
#include "files/system_calls.h"
#include "files/text_stream.h"

namespace veilmark {

TextReader::TextReader(const std::string& path, std::size_t chunkUnits)
    : path_(path), named_(true), chunkUnits_(chunkUnits) {
    fd_ = OpenRegularFileForReading(path, &opened_);
    Start();
}

TextReader::TextReader(FileDescriptor fd, std::string name, std::size_t chunkUnits)
    : path_(std::move(name)), named_(false), fd_(std::move(fd)), chunkUnits_(chunkUnits) {
    opened_ = StateOf(fd_.Get(), path_);
    Start();
}

void TextReader::Start() {
    if (chunkUnits_ == 0) {
        throw std::invalid_argument("a text chunk must hold at least one unit");
    }
    if (ReadWholeFile()) {
        return;
    }
    std::array<char, 4> head{};
    const std::size_t got = ReadFullyAt(fd_.Get(), head.data(), head.size(), 0, path_);
    format_ = FormatFromLeadingBytes(std::string_view(head.data(), got));
    System().fadvise(fd_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Rewind();
}

// Most files of a tree are small: read at once, they cost one read however many passes go over
// them, and no look at their mark, no hint and no seek of their own.
bool TextReader::ReadWholeFile() {
    if (opened_.size < 0 || static_cast<std::uint64_t>(opened_.size) > chunkUnits_) {
        return false;
    }
    const auto size = static_cast<std::size_t>(opened_.size);
    // A byte more than the file held when it was opened tells whether it has grown since. The
    // buffer is not cleared first: the read fills what is used of it.
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size + 1);
    const std::size_t got = ReadFullyAt(fd_.Get(), bytes.get(), size + 1, 0, path_);
    if (got > size) {
        // It grew: read by chunks from its start, as any file that does not fit in one.
        return false;
    }
    heldBytes_ = std::move(bytes);
    heldSize_ = got;
    format_ =
        FormatFromLeadingBytes(std::string_view(heldBytes_.get(), std::min<std::size_t>(got, 4)));
    held_ = true;
    Rewind();
    return true;
}

std::unique_ptr<TextReader> TextReader::Reopen(std::size_t chunkUnits) const {
    FileDescriptor fd = ReopenForReading(fd_.Get(), path_);
    if (!fd.IsOpen() && named_) {
        fd = OpenRegularFileForReading(path_);
    }
    if (!fd.IsOpen()) {
        ThrowSystemError(ENOENT, "cannot open file " + path_ + " again");
    }
    return std::make_unique<TextReader>(std::move(fd), path_, chunkUnits);
}

FileState TextReader::CurrentState() const {
    return StateOf(fd_.Get(), path_);
}

TextReader::~TextReader() = default;

std::uint64_t TextReader::SizeInBytes() const {
    struct stat info {};
    if (System().fstat(fd_.Get(), &info) != 0 || info.st_size < 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void TextReader::Rewind() {
    const auto markSize = static_cast<off_t>(MarkBytes(format_).size());
    if (!held_ && System().lseek(fd_.Get(), markSize, SEEK_SET) != markSize) {
        const int error = errno;
        ThrowSystemError(error, "cannot read file " + path_);
    }
    trailing_.clear();
    atEnd_ = false;
    read_ = static_cast<std::uint64_t>(markSize);
}

// A file of less than this share of a chunk counts as small.
constexpr std::size_t kSmallFileShare = 8;

template <CodeUnit Unit>
bool TextReader::Next(std::basic_string<Unit>& chunk) {
    if (sizeof(Unit) != UnitWidth(format_)) {
        throw std::invalid_argument("code unit width does not match the file's format");
    }
    if (atEnd_) {
        chunk.clear();
        return false;
    }
    if (held_) {
        TakeHeldUnits(chunk);
    } else {
        ReadChunk(chunk);
    }
    if constexpr (sizeof(Unit) > 1) {
        if (NeedsByteSwap(format_)) {
            SwapUnits(chunk.data(), chunk.data(), chunk.size());
        }
    }
    return !chunk.empty();
}

template <CodeUnit Unit>
void TextReader::TakeHeldUnits(std::basic_string<Unit>& chunk) {
    const std::size_t start = static_cast<std::size_t>(read_);
    const char* const from = heldBytes_.get() + start;
    const std::size_t bytes = heldSize_ - start;
    const std::size_t whole = bytes / sizeof(Unit);
    if constexpr (sizeof(Unit) == 1) {
        chunk.assign(from, whole);
    } else {
        chunk.resize(whole);
        std::memcpy(chunk.data(), from, whole * sizeof(Unit));
    }
    trailing_.assign(from + whole * sizeof(Unit), bytes - whole * sizeof(Unit));
    read_ = heldSize_;
    atEnd_ = true;
}

template <CodeUnit Unit>
void TextReader::ReadChunk(std::basic_string<Unit>& chunk) {
    // The file's bytes go straight into the chunk; only units in the other byte order are
    // touched again.
    // A small file gets a chunk of its own size and a unit more, which tells its end: clearing a
    // whole chunk for each small file of a tree costs more than reading it. A file that has grown
    // since it was opened is read by whole chunks again.
    const std::uint64_t size = opened_.size > 0 ? static_cast<std::uint64_t>(opened_.size) : 0;
    std::size_t units = chunkUnits_;
    if (read_ < size && (size - read_) / sizeof(Unit) < chunkUnits_ / kSmallFileShare) {
        units = static_cast<std::size_t>((size - read_) / sizeof(Unit) + 1);
    } else if (read_ == size) {
        units = 1;
    }
    chunk.resize(units);
    const std::size_t wanted = units * sizeof(Unit);
    char* bytes = reinterpret_cast<char*>(chunk.data());
    const std::size_t got = ReadFully(fd_.Get(), bytes, wanted, path_);
    read_ += got;
    if (got < wanted) {
        atEnd_ = true;
        const std::size_t whole = got / sizeof(Unit);
        trailing_.assign(bytes + whole * sizeof(Unit), got - whole * sizeof(Unit));
        chunk.resize(whole);
    }
}

template <CodeUnit Unit>
std::size_t TextReader::ReadAt(std::uint64_t offset, Unit* units, std::size_t count) const {
    if (sizeof(Unit) != UnitWidth(format_)) {
        throw std::invalid_argument("code unit width does not match the file's format");
    }
    const std::uint64_t start = MarkBytes(format_).size() + offset * sizeof(Unit);
    char* bytes = reinterpret_cast<char*>(units);
    const std::size_t got =
        ReadFullyAt(fd_.Get(), bytes, count * sizeof(Unit), static_cast<long long>(start), path_);
    const std::size_t whole = got / sizeof(Unit);
    if constexpr (sizeof(Unit) > 1) {
        if (NeedsByteSwap(format_)) {
            SwapUnits(units, units, whole);
        }
    }
    return whole;
}

void TextReader::SkipTo(std::uint64_t offset) {
    Rewind();
    const auto start = static_cast<off_t>(MarkBytes(format_).size() + offset * UnitWidth(format_));
    if (System().lseek(fd_.Get(), start, SEEK_SET) != start) {
        const int error = errno;
        ThrowSystemError(error, "cannot read file " + path_);
    }
    read_ = static_cast<std::uint64_t>(start);
}

template bool TextReader::Next<char>(std::string& chunk);
template bool TextReader::Next<char16_t>(std::u16string& chunk);
template bool TextReader::Next<char32_t>(std::u32string& chunk);
template std::size_t TextReader::ReadAt<char>(std::uint64_t, char*, std::size_t) const;
template std::size_t TextReader::ReadAt<char16_t>(std::uint64_t, char16_t*, std::size_t) const;
template std::size_t TextReader::ReadAt<char32_t>(std::uint64_t, char32_t*, std::size_t) const;

}  // namespace veilmark
