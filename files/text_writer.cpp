/*
 * Writes a text file in its format through a 256 KiB buffer: Append gathers small byte runs and
 * sends large ones straight out, AppendSwapped turns units to the file's byte order as it copies
 * them in, and Flush empties the buffer. A failure caught in these steps is kept in failure_ and
 * rethrown by CheckUsable on each later call. For writes in place, SkipUnits leaves a gap that
 * starts at room_, WriteAt fills it by pwrite, and Write goes on after it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "files/byte_order.h"
#include "files/system_calls.h"
#include "files/text_stream.h"

namespace veilmark {

namespace {

// Small writes gather here; chunks at least this large go to the file directly.
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;

bool IsRegularFile(int fd) {
    struct stat info {};
    return System().fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

TextWriter::TextWriter(const std::string& path, TextFormat format)
    : path_(path), format_(format), buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {
    // Never an existing file: a result goes to a fresh file, so nothing already on disk can be
    // overwritten through here.
    fd_ = FileDescriptor(
        System().open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd_.IsOpen()) {
        // errno is saved at once, because building the message could change it.
        const int error = errno;
        ThrowSystemError(error, "cannot create file " + path_);
    }
    // The mark goes into the buffer like any other data; Ansi's mark is empty and Append skips it,
    // so nothing is written for it.
    const std::string_view mark = MarkBytes(format_);
    Append(mark.data(), mark.size());
}

// fd_ owns the descriptor from here on; a non-null stop is passed to every WriteFully, so that
// writes to a stalled pipe can give up.
TextWriter::TextWriter(AdoptedDescriptor descriptor, TextFormat format)
    : path_(std::move(descriptor.name)),
      fd_(descriptor.fd),
      stop_(descriptor.stop),
      format_(format),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferBytes)) {
    const std::string_view mark = MarkBytes(format_);
    Append(mark.data(), mark.size());
}

TextWriter::~TextWriter() = default;

// The kept failure is rethrown before the open check, so a writer whose write or close failed
// keeps reporting that error; only a writer that closed without failure gets logic_error.
void TextWriter::CheckUsable() {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (!fd_.IsOpen()) {
        throw std::logic_error("text writer used after Close: " + path_);
    }
}

void TextWriter::Flush() {
    if (buffered_ == 0) {
        return;
    }
    // buffered_ is cleared before the write, so a failed flush leaves nothing to be written a
    // second time.
    const std::size_t size = std::exchange(buffered_, 0);
    WriteFully(fd_.Get(), buffer_.get(), size, path_, stop_);
}

void TextWriter::Append(const char* bytes, std::size_t size) {
    if (size == 0) {
        return;  // an empty view may carry no pointer at all
    }
    try {
        // Example: with 200 KiB buffered, 100 KiB more do not fit, so the 200 KiB go out and the
        // 100 KiB start the buffer again; a 300 KiB run would go out directly after the flush.
        if (buffered_ + size <= kBufferBytes) {
            std::memcpy(buffer_.get() + buffered_, bytes, size);
            buffered_ += size;
            return;
        }
        Flush();
        if (size >= kBufferBytes) {
            WriteFully(fd_.Get(), bytes, size, path_, stop_);
        } else {
            std::memcpy(buffer_.get(), bytes, size);
            buffered_ = size;
        }
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
}

template <class Unit>
void TextWriter::AppendSwapped(std::basic_string_view<Unit> units) {
    try {
        while (!units.empty()) {
            // Trailing bytes may leave fewer free bytes than one unit, for instance 2 for UTF-32;
            // room is then 0, and the buffer is flushed first.
            std::size_t room = (kBufferBytes - buffered_) / sizeof(Unit);
            if (room == 0) {
                Flush();
                room = kBufferBytes / sizeof(Unit);
            }
            const std::size_t count = std::min(room, units.size());
            // Swapped in small aligned blocks, then copied as bytes: the buffer holds bytes.
            constexpr std::size_t kBlock = 256;
            Unit block[kBlock];
            for (std::size_t done = 0; done < count; done += kBlock) {
                const std::size_t n = std::min(kBlock, count - done);
                SwapUnits(units.data() + done, block, n);
                std::memcpy(buffer_.get() + buffered_ + done * sizeof(Unit), block,
                            n * sizeof(Unit));
            }
            buffered_ += count * sizeof(Unit);
            units.remove_prefix(count);
        }
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
}

template <CodeUnit Unit>
void TextWriter::Write(std::basic_string_view<Unit> units) {
    CheckUsable();
    // A width mismatch throws without setting failure_, so the writer stays usable.
    if (sizeof(Unit) != UnitWidth(format_)) {
        throw std::invalid_argument("code unit width does not match the file's format");
    }
    if constexpr (sizeof(Unit) > 1) {
        if (NeedsByteSwap(format_)) {
            AppendSwapped(units);
            return;
        }
    }
    Append(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(Unit));
}

template void TextWriter::Write<char>(std::string_view units);
template void TextWriter::Write<char16_t>(std::u16string_view units);
template void TextWriter::Write<char32_t>(std::u32string_view units);

void TextWriter::WriteTrailingBytes(std::string_view bytes) {
    CheckUsable();
    Append(bytes.data(), bytes.size());
}

// Asked only by a pass that would write in place, so that small results pay no look at the file.
bool TextWriter::TakesWritesAt() const {
    return IsRegularFile(fd_.Get());
}

// Flushes first, so that the current offset is where the gap begins. Example: UTF-16 with 10 bytes
// written and 5 units skipped sets room_ to 10 and puts the next Write at byte 20.
void TextWriter::SkipUnits(std::uint64_t units) {
    CheckUsable();
    try {
        Flush();
        const off_t at = System().lseek(fd_.Get(), 0, SEEK_CUR);
        const auto skip = static_cast<off_t>(units * UnitWidth(format_));
        if (at < 0 || System().lseek(fd_.Get(), skip, SEEK_CUR) != at + skip) {
            const int error = errno;
            ThrowSystemError(error, "cannot write file " + path_);
        }
        room_ = static_cast<std::uint64_t>(at);
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
}

template <CodeUnit Unit>
void TextWriter::WriteAt(std::uint64_t offset, Unit* data, std::size_t count) const {
    if (sizeof(Unit) != UnitWidth(format_)) {
        throw std::invalid_argument("code unit width does not match the file's format");
    }
    if constexpr (sizeof(Unit) > 1) {
        if (NeedsByteSwap(format_)) {
            SwapUnits(data, data, count);
        }
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    std::size_t size = count * sizeof(Unit);
    // Example: room_ 10 and offset 3 in UTF-16 give byte 16.
    std::uint64_t at = room_ + offset * sizeof(Unit);
    while (size > 0) {
        const ssize_t put = System().pwrite(fd_.Get(), bytes, size, static_cast<off_t>(at));
        if (put < 0) {
            // An interrupted pwrite is retried; a short one goes on with the rest.
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ThrowSystemError(error, "cannot write file " + path_);
        }
        if (put == 0) {
            // A regular file that takes nothing has no room left.
            ThrowSystemError(ENOSPC, "cannot write file " + path_);
        }
        bytes += put;
        size -= static_cast<std::size_t>(put);
        at += static_cast<std::uint64_t>(put);
    }
}

template void TextWriter::WriteAt<char>(std::uint64_t, char*, std::size_t) const;
template void TextWriter::WriteAt<char16_t>(std::uint64_t, char16_t*, std::size_t) const;
template void TextWriter::WriteAt<char32_t>(std::uint64_t, char32_t*, std::size_t) const;

void TextWriter::Close() {
    CheckUsable();
    try {
        Flush();
    } catch (...) {
        failure_ = std::current_exception();
        // A failed flush also closes the descriptor, so the writer ends up closed either way and
        // later calls rethrow this failure.
        fd_.Reset();
        throw;
    }
    if (System().close(fd_.Release()) != 0) {
        // Some file systems report a failed write only here.
        const int error = errno;
        failure_ = std::make_exception_ptr(SystemError(error, "cannot write file " + path_));
        std::rethrow_exception(failure_);
    }
}

}  // namespace veilmark
