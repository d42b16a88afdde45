#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/code_units.h"
#include "files/text_format.h"

namespace veilmark {

inline constexpr std::size_t kDefaultChunkUnits = std::size_t{1} << 20;

// Reads a text file as chunks of code units of its format, after its mark. Bytes after the last
// whole unit (an odd byte of a 16-bit file) are kept as trailing bytes. Never writes the file.
class TextReader {
public:
    // Opens the file and detects its format. Throws std::system_error.
    explicit TextReader(const std::string& path, std::size_t chunkUnits = kDefaultChunkUnits);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    TextFormat Format() const { return format_; }

    // The next chunk, in native units (big-endian files are swapped); false at the end.
    // Unit must have the format's width. Throws std::system_error on a read failure.
    template <CodeUnit Unit>
    bool Next(std::basic_string<Unit>& chunk);

    // The bytes after the last whole unit; complete once Next has returned false.
    const std::string& TrailingBytes() const { return trailing_; }

    // Goes back to the first unit after the mark, for a second pass.
    void Rewind();

private:
    int fd_ = -1;
    TextFormat format_ = TextFormat::Ansi;
    std::size_t chunkUnits_;
    std::string raw_;
    std::string trailing_;
    bool atEnd_ = false;
};

// Writes a text file in a given format: the mark, then chunks of units, then trailing bytes.
// Nothing is flushed for certain until Close(), which reports every failure (disk full).
class TextWriter {
public:
    // Creates the file (it must not exist) and writes the format's mark. Throws std::system_error.
    TextWriter(const std::string& path, TextFormat format);
    ~TextWriter();  // closes quietly if Close() was not called
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    template <CodeUnit Unit>
    void Write(std::basic_string_view<Unit> units);
    void WriteTrailingBytes(std::string_view bytes);
    void Close();

private:
    int fd_ = -1;
    TextFormat format_;
    std::string buffer_;
    std::string path_;
};

}  // namespace veilmark
