#pragma once

#include <string>

#include "files/file_descriptor.h"
#include "files/file_state.h"

namespace veilmark {

// A new file that no one sees under any name until it is complete, and that then takes the
// place of its target in one step, an earlier file there staying whole until that moment.
//
// Where the file system allows it the file is created without a name in the target's folder
// and given the target's name only when placed, so a process killed while writing leaves
// nothing behind. Elsewhere it is written under a hidden temporary name beside the target
// (TemporaryNameFor) and renamed; placing such a file removes the temporaries that earlier,
// killed writers of the same target left.
class PendingFile {
public:
    enum class Naming { UnnamedWherePossible, HiddenName };

    // Creates the file with the permission bits mode (the umask applies). Throws
    // std::system_error "cannot create file <target>: ...".
    PendingFile(std::string target, unsigned mode, Naming naming = Naming::UnnamedWherePossible);
    // Removes the file unless it was placed.
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // A descriptor of the file for writing; the caller owns it.
    FileDescriptor OpenForWriting() const;
    FileState State() const;
    // True while the file has no name at all.
    bool Unnamed() const { return unnamed_; }

    // Gives the complete file the target's name, replacing an earlier file of that name. Throws
    // std::system_error "cannot write file <target>: ..."; the file is then removed as usual.
    void Place();
    // Gives the complete file the target's name only where no file holds that name, so that
    // nothing is replaced: true when it did. False, with nothing done, when a file holds the name,
    // the file has a hidden name, or the name could not be given (Place then tells why).
    bool PlaceWhereFree() noexcept;

private:
    void PlaceUnnamed();
    void RemoveStaleTemporaries() const noexcept;

    std::string target_;
    FileDescriptor fd_;
    bool unnamed_ = false;
    std::string temporary_;  // the hidden name while the file has one
};

// A hidden, unique name in the folder of target: "." + name + "." + six random characters +
// ".tmp", the name shortened so that the whole stays within the platform's name limit.
std::string TemporaryNameFor(const std::string& target);

// A scratch file in folder, for reading and writing, that no other process can open by a name:
// created without one where the file system allows it, otherwise created under a random name
// and unlinked at once. Only its owner may read it. Throws std::system_error.
FileDescriptor CreateScratchFile(const std::string& folder);

// The folder for scratch files that belong to no output folder: TMPDIR, else /tmp.
std::string TemporaryFolder();

}  // namespace veilmark
