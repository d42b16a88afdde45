#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/code_units.h"
#include "files/text_stream.h"

namespace veilmark {

// Hands out a file's chunks like TextReader::Next, reading the next chunk on a helper thread
// while the caller works on the current one, so that copying the file's bytes overlaps the
// scan. A file that fits in one chunk is read on the caller's thread alone. The reader must not
// be used otherwise while this object lives.
template <CodeUnit Unit>
class ReadAhead {
public:
    ReadAhead(TextReader& reader, std::size_t chunkUnits);
    // Waits for a read in progress (one chunk at most).
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next chunk; false at the end. Rethrows a failure of the reader.
    bool Next(std::basic_string<Unit>& chunk);

private:
    enum class State { Idle, Reading, Ready, Quit };

    void StartHelper();
    void Work();

    TextReader& reader_;
    std::size_t chunkUnits_;
    bool first_ = true;
    bool helped_ = false;
    std::basic_string<Unit> pending_;  // written only by the helper while Reading
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    bool more_ = true;
    std::exception_ptr failure_;
    std::thread helper_;
};

}  // namespace veilmark
