#include "files/spill_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>

#include "files/pending_file.h"
#include "files/system_calls.h"

namespace veilmark {
namespace {

// The address space one mapping takes: far more than one table needs (its references reach four
// GiB of addresses), nothing of it in memory until used. Where the process may not have that
// much address space (ulimit -v), windows are made smaller, down to what the region needs.
constexpr std::size_t kWindowSize = std::size_t{64} << 30;
constexpr std::size_t kSmallestWindow = std::size_t{64} << 20;

// Pages of files and shared memory resident in the process: the third number of
// /proc/self/statm. Nothing when it cannot be read.
std::optional<std::size_t> ResidentSharedPages(int statm) {
    char text[128];
    const ssize_t got = statm < 0 ? -1 : System().pread(statm, text, sizeof text - 1, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    text[got] = '\0';
    unsigned long long size = 0;
    unsigned long long resident = 0;
    unsigned long long shared = 0;
    if (std::sscanf(text, "%llu %llu %llu", &size, &resident, &shared) != 3) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(shared);
}

std::size_t PageSize() {
    const long size = System().sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

SpillFile::SpillFile(std::string folder) : folder_(std::move(folder)), pageSize_(PageSize()) {}

SpillFile::~SpillFile() {
    for (const Window& window : windows_) {
        System().munmap(window.base, window.size);
    }
}

void* SpillFile::Allocate(std::size_t size) {
    const std::size_t rounded = (size + pageSize_ - 1) / pageSize_ * pageSize_;
    if (rounded == 0 || rounded > kWindowSize) {
        throw std::length_error("address table too large");
    }
    if (!fd_.IsOpen()) {
        fd_ = CreateScratchFile(folder_);
        statm_ = FileDescriptor(System().open("/proc/self/statm", O_RDONLY | O_CLOEXEC, 0));
    }
    for (Window& window : windows_) {
        if (void* region = TakeFrom(window, rounded)) {
            return region;
        }
    }
    AddWindow(rounded);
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
    if (window.size - window.end < size) {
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

void SpillFile::AddWindow(std::size_t least) {
    const off_t offset =
        windows_.empty() ? 0
                         : windows_.back().fileOffset + static_cast<off_t>(windows_.back().size);
    std::size_t size = kWindowSize;
    void* base;
    while ((base = System().mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_.Get(),
                                 offset)) == MAP_FAILED) {
        const int error = errno;
        if (error != ENOMEM || size / 2 < std::max(least, kSmallestWindow)) {
            ThrowSystemError(error, "cannot map the address table's temporary file in " + folder_);
        }
        size /= 2;
    }
    // Accesses are random: reading ahead on the disk would fetch pages for nothing.
    System().madvise(base, size, MADV_RANDOM);
    if (windows_.empty()) {
        residentBefore_ = ResidentSharedPages(statm_.Get()).value_or(0) * pageSize_;
    }
    windows_.push_back({static_cast<char*>(base), offset, size, 0, {}});
}

bool SpillFile::Holds(const void* data) const {
    const auto* place = static_cast<const char*>(data);
    for (const Window& window : windows_) {
        if (place >= window.base && place < window.base + window.size) {
            return true;
        }
    }
    return false;
}

void SpillFile::Free(void* data, std::size_t size) noexcept {
    const std::size_t rounded = (size + pageSize_ - 1) / pageSize_ * pageSize_;
    auto* place = static_cast<char*>(data);
    for (Window& window : windows_) {
        if (place < window.base || place >= window.base + window.size) {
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

std::size_t SpillFile::ResidentBytes() const noexcept {
    const std::optional<std::size_t> pages = ResidentSharedPages(statm_.Get());
    if (!pages) {
        std::size_t mapped = 0;
        for (const Window& window : windows_) {
            mapped += window.end;
        }
        return mapped;
    }
    const std::size_t bytes = *pages * pageSize_;
    return bytes > residentBefore_ ? bytes - residentBefore_ : 0;
}

void SpillFile::DropResidentPages() noexcept {
    for (const Window& window : windows_) {
        if (window.end > 0) {
            System().madvise(window.base, window.end, MADV_DONTNEED);
        }
    }
}

}  // namespace veilmark
