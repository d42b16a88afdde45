#pragma once

#include <condition_variable>
#include <mutex>

namespace veilmark {

// Many readers or one writer, the writer first: once it waits, no new reader gets in, so that a
// writer that must keep pace with the readers is never starved by them. Fits std::shared_lock
// and std::unique_lock.
class ReadWriteGate {
public:
    void lock_shared() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !writing_ && writersWaiting_ == 0; });
        ++readers_;
    }
    void unlock_shared() {
        const std::lock_guard lock(mutex_);
        if (--readers_ == 0) {
            changed_.notify_all();
        }
    }
    void lock() {
        std::unique_lock lock(mutex_);
        ++writersWaiting_;
        changed_.wait(lock, [this] { return !writing_ && readers_ == 0; });
        --writersWaiting_;
        writing_ = true;
    }
    void unlock() {
        const std::lock_guard lock(mutex_);
        writing_ = false;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int readers_ = 0;
    int writersWaiting_ = 0;
    bool writing_ = false;
};

}  // namespace veilmark
