#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "files/file_descriptor.h"

namespace veilmark {

// Memory lent from a file: regions of a scratch file in folder (see CreateScratchFile: it never
// has a name, only its owner may read it, and it goes with the process), mapped shared, so
// that the system keeps their pages on the disk rather than in the process's memory. The file is
// created with the first region.
//
// The space of a region is reserved on the disk before the region is handed out: a full disk is
// a refusal here, never a fault at a later write to the mapping. A freed region's space goes back
// to the file system. Not safe from several threads at once: its owner locks.
class SpillFile {
public:
    explicit SpillFile(std::string folder);
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // size bytes, rounded up to whole pages, all zero. Throws std::system_error naming the folder.
    void* Allocate(std::size_t size);
    // True when data lies in a region that this file lent.
    bool Holds(const void* data) const;
    // Gives back a region that Allocate lent, with the size asked for.
    void Free(void* data, std::size_t size) noexcept;
    // Takes every region's pages out of the process's resident memory; what they hold stays.
    void DropResidentPages() noexcept;
    // About how many bytes of the regions are in the process's resident memory: the process's
    // resident pages of files and shared memory, less those it had when the file was mapped
    // (every byte of the file's mapping where the system does not say).
    std::size_t ResidentBytes() const noexcept;

private:
    // A stretch of the file mapped in one piece, so that regions are handed out without a
    // mapping of their own and one call drops the pages of them all.
    struct Window {
        char* base;
        off_t fileOffset;
        std::size_t size;
        std::size_t end;                          // bytes handed out or freed below this
        std::map<std::size_t, std::size_t> free;  // freed stretches below end: start, length
    };

    void* TakeFrom(Window& window, std::size_t size);
    void Reserve(Window& window, std::size_t start, std::size_t size);
    void AddWindow(std::size_t least);

    std::string folder_;
    FileDescriptor fd_;
    std::vector<Window> windows_;
    std::size_t pageSize_;
    FileDescriptor statm_;  // /proc/self/statm
    std::size_t residentBefore_ = 0;
};

}  // namespace veilmark
