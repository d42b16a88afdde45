/*
 * Reads the first chunk on the caller's thread and starts a helper thread only when that chunk
 * comes back full. The helper then reads each following chunk into pending_ while the caller works
 * on the current one. The two hand off through state_ under mutex_: Reading means the helper owns
 * pending_, Ready means Next may take it, and Quit ends the helper. A reader failure is caught on
 * the helper and rethrown by the caller's next Next.
 */
#include "run/read_ahead.h"

namespace veilmark {

template <CodeUnit Unit>
ReadAhead<Unit>::ReadAhead(TextReader& reader, std::size_t chunkUnits)
    : reader_(reader), chunkUnits_(chunkUnits) {}

template <CodeUnit Unit>
ReadAhead<Unit>::~ReadAhead() {
    if (!helper_.joinable()) {
        return;
    }
    {
        std::unique_lock lock(mutex_);
        // A read still in progress is waited out, because the helper is writing pending_ and using
        // the reader. A Ready chunk is simply dropped.
        changed_.wait(lock, [this] { return state_ != State::Reading; });
        state_ = State::Quit;
    }
    changed_.notify_all();
    helper_.join();
}

template <CodeUnit Unit>
void ReadAhead<Unit>::StartHelper() {
    state_ = State::Reading;
    helper_ = std::thread([this] { Work(); });
    helped_ = true;
}

template <CodeUnit Unit>
void ReadAhead<Unit>::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return state_ == State::Reading || state_ == State::Quit; });
        if (state_ == State::Quit) {
            return;
        }
        // The read runs without the mutex. While state_ is Reading, pending_ and the reader belong
        // to the helper alone.
        lock.unlock();
        bool more = false;
        std::exception_ptr failure;
        try {
            more = reader_.template Next<Unit>(pending_);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        more_ = more;
        failure_ = failure;
        state_ = State::Ready;
        changed_.notify_all();
    }
}

template <CodeUnit Unit>
bool ReadAhead<Unit>::Next(std::basic_string<Unit>& chunk) {
    if (first_) {
        first_ = false;
        const bool more = reader_.template Next<Unit>(chunk);
        // Only a full first chunk can have more behind it.
        if (more && chunk.size() == chunkUnits_) {
            StartHelper();
        }
        return more;
    }
    if (!helped_) {
        return reader_.template Next<Unit>(chunk);
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ == State::Ready; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    // Once the end is reached, state_ stays Ready with more_ false, so every later call returns
    // false without reading.
    if (!more_) {
        chunk.clear();
        return false;
    }
    // The swap hands the helper the caller's old buffer to fill next. Only after it is state_ set
    // back to Reading.
    chunk.swap(pending_);
    state_ = State::Reading;
    lock.unlock();
    changed_.notify_all();
    return true;
}

template class ReadAhead<char>;
template class ReadAhead<char16_t>;
template class ReadAhead<char32_t>;

}  // namespace veilmark
