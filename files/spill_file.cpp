#include "files/spill_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <new>
#include <stdexcept>

#include "files/pending_file.h"
#include "files/system_calls.h"

namespace veilmark {
namespace {

// The address space one mapping takes: far more than one table needs (its references reach four
// GiB of addresses), nothing of it in memory until used.
constexpr std::size_t kWindowSize = std::size_t{64} << 30;

std::size_t PageSize() {
    const long size = System().sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

SpillFile::SpillFile(std::string folder) : folder_(std::move(folder)), pageSize_(PageSize()) {}

SpillFile::~SpillFile() {
    for (const Window& window : windows_) {
        System().munmap(window.base, kWindowSize);
    }
}

void* SpillFile::Allocate(std::size_t size) {
    const std::size_t rounded = (size + pageSize_ - 1) / pageSize_ * pageSize_;
    if (rounded == 0 || rounded > kWindowSize) {
        throw std::length_error("address table too large");
    }
    if (!fd_.IsOpen()) {
        fd_ = CreateScratchFile(folder_);
    }
    for (Window& window : windows_) {
        if (void* region = TakeFrom(window, rounded)) {
            return region;
        }
    }
    AddWindow();
    return TakeFrom(windows_.back(), rounded);
}

// First fit among the freed stretches, else at the end; nullptr when the window is full.
void* SpillFile::TakeFrom(Window& window, std::size_t size) {
    for (auto stretch = window.free.begin(); stretch != window.free.end(); ++stretch) {
        if (stretch->second >= size) {
            const std::size_t start = stretch->first;
            Reserve(window, start, size);
            const std::size_t rest = stretch->second - size;
            window.free.erase(stretch);
            if (rest > 0) {
                window.free.emplace(start + size, rest);
            }
            return window.base + start;
        }
    }
    if (kWindowSize - window.end < size) {
        return nullptr;
    }
    Reserve(window, window.end, size);
    const std::size_t start = window.end;
    window.end += size;
    return window.base + start;
}

void SpillFile::Reserve(Window& window, std::size_t start, std::size_t size) {
    const int error = System().reserve(fd_.Get(), window.fileOffset + static_cast<off_t>(start),
                                       static_cast<off_t>(size));
    if (error != 0) {
        ThrowSystemError(error, "cannot extend the address table's temporary file in " + folder_);
    }
}

void SpillFile::AddWindow() {
    const auto offset = static_cast<off_t>(windows_.size() * kWindowSize);
    void* base =
        System().mmap(nullptr, kWindowSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(), offset);
    if (base == MAP_FAILED) {
        const int error = errno;
        ThrowSystemError(error, "cannot map the address table's temporary file in " + folder_);
    }
    windows_.push_back({static_cast<char*>(base), offset, 0, {}});
}

bool SpillFile::Holds(const void* data) const {
    const auto* place = static_cast<const char*>(data);
    for (const Window& window : windows_) {
        if (place >= window.base && place < window.base + kWindowSize) {
            return true;
        }
    }
    return false;
}

void SpillFile::Free(void* data, std::size_t size) noexcept {
    const std::size_t rounded = (size + pageSize_ - 1) / pageSize_ * pageSize_;
    auto* place = static_cast<char*>(data);
    for (Window& window : windows_) {
        if (place < window.base || place >= window.base + kWindowSize) {
            continue;
        }
        std::size_t start = static_cast<std::size_t>(place - window.base);
        // The hole gives the disk space back and takes the pages out of the mapping; a region
        // later lent there is zero again. Where holes cannot be made the stretch is not lent
        // again, since it would not be zero.
        if (System().fallocate(fd_.Get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                               window.fileOffset + static_cast<off_t>(start),
                               static_cast<off_t>(rounded)) != 0) {
            return;
        }
        std::size_t length = rounded;
        auto next = window.free.lower_bound(start);
        if (next != window.free.end() && next->first == start + length) {
            length += next->second;
            next = window.free.erase(next);
        }
        if (next != window.free.begin()) {
            const auto before = std::prev(next);
            if (before->first + before->second == start) {
                start = before->first;
                length += before->second;
                window.free.erase(before);
            }
        }
        if (start + length == window.end) {
            window.end = start;
        } else {
            window.free.emplace(start, length);
        }
        return;
    }
}

void SpillFile::DropResidentPages() noexcept {
    for (const Window& window : windows_) {
        if (window.end > 0) {
            System().madvise(window.base, window.end, MADV_DONTNEED);
        }
    }
}

}  // namespace veilmark
