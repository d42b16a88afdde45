#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <exception>
#include <memory>

#include "engine/code_units.h"
#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/text_format.h"

namespace veilmark {

inline constexpr std::size_t kDefaultChunkUnits = std::size_t{1} << 20;

// Reads a text file as chunks of code units of its format, after its mark. Bytes after the last
// whole unit (an odd byte of a 16-bit file) are kept as trailing bytes. Never writes the file.
class TextReader {
public:
    // Opens the file and detects its format. Throws std::system_error.
    explicit TextReader(const std::string& path, std::size_t chunkUnits = kDefaultChunkUnits);
    // Reads an open regular file from its start instead; name is what error messages call it.
    TextReader(FileDescriptor fd, std::string name, std::size_t chunkUnits = kDefaultChunkUnits);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    TextFormat Format() const { return format_; }
    // The file's size in bytes, mark included, as it is now; 0 when it cannot be told.
    std::uint64_t SizeInBytes() const;

    // The next chunk, in native units (big-endian files are swapped); false at the end.
    // Unit must have the format's width. Throws std::system_error on a read failure.
    template <CodeUnit Unit>
    bool Next(std::basic_string<Unit>& chunk);

    // The bytes after the last whole unit; complete once Next has returned false.
    const std::string& TrailingBytes() const { return trailing_; }

    // Goes back to the first unit after the mark, for a second pass.
    void Rewind();

    // The units [offset, offset + count) after the mark, in native units, into units; fewer
    // only where the file ends. Leaves the place of Next as it is, so that a pass can look
    // again at units behind or ahead of it. Throws std::system_error.
    template <CodeUnit Unit>
    std::size_t ReadAt(std::uint64_t offset, Unit* units, std::size_t count) const;

    // Goes on to the unit at offset after the mark: Next reads from there, as if it had read the
    // units before, for a pass that read them with ReadAt. Throws std::system_error.
    void SkipTo(std::uint64_t offset);

    // A reader of its own of the same file, from its start: the file this one reads even when
    // another has taken its name since. Throws std::system_error.
    std::unique_ptr<TextReader> Reopen(std::size_t chunkUnits) const;

    // The file's state when it was opened, and now. Throws std::system_error.
    const FileState& OpenedState() const { return opened_; }
    FileState CurrentState() const;

    // True when the file was read whole as it was opened, so that every pass, however many,
    // hands out those very bytes: a file that fits in one chunk.
    bool HoldsWholeFile() const { return held_; }

private:
    void Start();
    bool ReadWholeFile();
    template <CodeUnit Unit>
    void TakeHeldUnits(std::basic_string<Unit>& chunk);
    template <CodeUnit Unit>
    void ReadChunk(std::basic_string<Unit>& chunk);

    std::string path_;
    bool named_;  // path_ leads to the file, not just a name for messages
    FileDescriptor fd_;
    FileState opened_;
    TextFormat format_ = TextFormat::Ansi;
    std::size_t chunkUnits_;
    std::string trailing_;
    bool atEnd_ = false;
    std::uint64_t read_ = 0;  // bytes read from the file's start, mark included
    bool held_ = false;
    std::unique_ptr<char[]> heldBytes_;  // the whole file, mark included, when held_
    std::size_t heldSize_ = 0;
};

// An open descriptor handed to a TextWriter, which then owns it; name is what its error
// messages call it (the result, never a temporary file). With stop, each write first waits for
// the descriptor and gives up on a stop request (WaitStopped), for a pipe whose reader stalls.
struct AdoptedDescriptor {
    int fd;
    std::string name;
    const std::atomic<bool>* stop = nullptr;
};

// Writes a text file in a given format: the mark, then chunks of units, then trailing bytes.
// Nothing is flushed for certain until Close(), which reports every failure (disk full).
class TextWriter {
public:
    // Creates the file (it must not exist) and writes the format's mark. Throws std::system_error.
    TextWriter(const std::string& path, TextFormat format);
    // Writes to an already open descriptor instead of creating a file.
    TextWriter(AdoptedDescriptor descriptor, TextFormat format);
    ~TextWriter();  // closes quietly if Close() was not called
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Unit must have the format's width; units are native and swapped for big-endian files.
    // Throws std::system_error when a write fails; after a failure every call throws it again.
    template <CodeUnit Unit>
    void Write(std::basic_string_view<Unit> units);
    void WriteTrailingBytes(std::string_view bytes);
    // Writes what is buffered and closes the file. Throws std::system_error.
    void Close();

    // The file takes writes at any place (a regular file), as SkipUnits and WriteAt need.
    bool TakesWritesAt() const;
    // Leaves room for units units after what was written so far, for WriteAt to fill; Write goes
    // on after them. Throws std::system_error.
    void SkipUnits(std::uint64_t units);
    // Writes count units of data at offset units into the room SkipUnits left, from any thread,
    // swapping them in place to the file's byte order. Unit must have the format's width. Throws
    // std::system_error when a write fails.
    template <CodeUnit Unit>
    void WriteAt(std::uint64_t offset, Unit* data, std::size_t count) const;

private:
    void CheckUsable();
    void Append(const char* bytes, std::size_t size);
    template <class Unit>
    void AppendSwapped(std::basic_string_view<Unit> units);
    void Flush();

    std::string path_;
    FileDescriptor fd_;
    const std::atomic<bool>* stop_ = nullptr;
    TextFormat format_;
    std::unique_ptr<char[]> buffer_;
    std::size_t buffered_ = 0;
    std::exception_ptr failure_;
    std::uint64_t room_ = 0;  // the byte where the room SkipUnits left begins
};

}  // namespace veilmark
