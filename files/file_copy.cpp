/*
 * Copies one regular file through a PendingFile, which keeps the copy aside until Place puts it
 * under the target name. The copy therefore appears only after every byte is written and the
 * descriptor is closed.
 */
#include "files/file_copy.h"

#include <cerrno>
#include <vector>

#include "files/file_descriptor.h"
#include "files/file_state.h"
#include "files/pending_file.h"
#include "files/system_calls.h"

namespace veilmark {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr unsigned kPermissionBits = 0777;

}  // namespace

void CopyFileWhole(const std::string& from, const std::string& to) {
    const FileDescriptor source = OpenRegularFileForReading(from);
    // Only the rwx bits of the source are kept; setuid, setgid and sticky bits are dropped.
    PendingFile copy(to, StateOf(source.Get(), from).permissions & kPermissionBits);
    FileDescriptor target = copy.OpenForWriting();
    std::vector<char> buffer(kBufferSize);
    while (const std::size_t got = ReadSome(source.Get(), buffer.data(), buffer.size(), from)) {
        WriteFully(target.Get(), buffer.data(), got, to);
    }
    if (System().close(target.Release()) != 0) {
        // Some file systems report a failed write only here.
        ThrowSystemError(errno, "cannot write file " + to);
    }
    copy.Place();
}

}  // namespace veilmark
