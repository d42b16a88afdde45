#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/pending_file.h"
#include "files/text_stream.h"

namespace veilmark {

// A file written as a result is: no one sees it under any name until Commit puts it in place
// whole; dropped uncommitted, it leaves nothing behind.
class WholeFileWriter {
public:
    // Creates the pending file. Throws std::system_error naming path.
    explicit WholeFileWriter(std::string path);
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Throws std::system_error.
    void Write(std::string_view bytes);
    // Writes what is left, closes the file and puts it in place. Throws std::system_error.
    void Commit();

private:
    PendingFile pending_;  // outlives writer_, so the file is closed before it goes
    std::unique_ptr<TextWriter> writer_;
};

}  // namespace veilmark
