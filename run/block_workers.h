#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "run/thread_start.h"

namespace veilmark {

// Threads that work on the blocks of one file side by side while the file's own thread fills
// the blocks and takes them back, done, in the order it filled them. At most two blocks per
// thread are in flight, so memory stays bounded whatever the file's size.
template <class Block>
class BlockWorkers {
public:
    using Work = std::function<void(Block&)>;

    // Starts up to threads threads (fewer when the system refuses more). Throws
    // std::system_error when it can start none.
    BlockWorkers(int threads, Work work) : work_(std::move(work)) {
        threads_ = StartThreads(threads, [this] { Serve(); });
        const std::lock_guard lock(mutex_);
        slots_ = std::vector<Slot>(2 * threads_.size());
    }
    // Drops the blocks not yet begun and waits for those under way (one block each at most).
    ~BlockWorkers() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        ready_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }
    BlockWorkers(const BlockWorkers&) = delete;
    BlockWorkers& operator=(const BlockWorkers&) = delete;

    // A block to fill and Submit. When every block is in flight, the oldest is waited for and
    // handed to take first.
    template <class Take>
    Block& Free(Take&& take) {
        if (inFlight_ == slots_.size()) {
            TakeOldest(take);
        }
        return slots_[(oldest_ + inFlight_) % slots_.size()].block;
    }

    // The block Free gave goes to the threads.
    void Submit() {
        {
            const std::lock_guard lock(mutex_);
            slots_[(oldest_ + inFlight_) % slots_.size()].state = State::Queued;
            ++inFlight_;
        }
        ready_.notify_one();
    }

    // Hands every block in flight to take, in order, as each is done.
    template <class Take>
    void Drain(Take&& take) {
        while (inFlight_ > 0) {
            TakeOldest(take);
        }
    }

private:
    enum class State { Free, Queued, Working, Done };
    struct Slot {
        Block block;
        State state = State::Free;
        std::exception_ptr failure;
    };

    // Rethrows the failure of the work on it, if any.
    template <class Take>
    void TakeOldest(Take& take) {
        Slot& slot = slots_[oldest_];
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [&] { return slot.state == State::Done; });
            slot.state = State::Free;
            oldest_ = (oldest_ + 1) % slots_.size();
            --inFlight_;
        }
        if (slot.failure) {
            std::rethrow_exception(std::exchange(slot.failure, nullptr));
        }
        take(slot.block);
    }

    void Serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Slot* next = nullptr;
            ready_.wait(lock, [&] {
                next = NextQueued();
                return quit_ || next != nullptr;
            });
            if (quit_) {
                return;
            }
            next->state = State::Working;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work_(next->block);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            next->failure = failure;
            next->state = State::Done;
            done_.notify_all();
        }
    }

    // With the mutex held: the earliest block waiting for a thread.
    Slot* NextQueued() {
        for (std::size_t i = 0; i < inFlight_; ++i) {
            Slot& slot = slots_[(oldest_ + i) % slots_.size()];
            if (slot.state == State::Queued) {
                return &slot;
            }
        }
        return nullptr;
    }

    Work work_;
    std::vector<std::thread> threads_;
    std::vector<Slot> slots_;  // a ring: inFlight_ blocks from oldest_ on
    std::size_t oldest_ = 0;
    std::size_t inFlight_ = 0;  // changed by the file's thread only, with the mutex held
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable done_;
    bool quit_ = false;
};

}  // namespace veilmark
