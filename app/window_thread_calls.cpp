/*
 * Hands closures to the thread that owns context_ as queued Qt calls. A shared closed flag is
 * checked before queuing and again before each call runs. RunAndWait blocks on a condition
 * variable until its call has run or Close has been called.
 */
#include "app/window_thread_calls.h"

#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <mutex>

namespace veilmark {

// Captured by shared pointer in each queued call, so a call that runs late still finds the flag
// and the mutex.
struct WindowThreadCalls::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;

    bool IsClosed() {
        const std::lock_guard lock(mutex);
        return closed;
    }
};

WindowThreadCalls::WindowThreadCalls()
    : shared_(std::make_shared<Shared>()), context_(std::make_unique<QObject>()) {}

WindowThreadCalls::~WindowThreadCalls() {
    Close();
}

bool WindowThreadCalls::RunAndWait(std::function<void()> call) {
    if (shared_->IsClosed()) {
        return false;
    }
    // Queuing from the owning thread and then waiting would never return, since that thread is the
    // one that must run the call.
    if (QThread::currentThread() == context_->thread()) {
        call();
        return true;
    }
    // The finished flag lives beside the call, so a call that runs after this waiter has been
    // released (closing) still has somewhere to write.
    auto finished = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(
        context_.get(),
        [shared = shared_, finished, call = std::move(call)] {
            if (shared->IsClosed()) {
                return;
            }
            call();
            {
                const std::lock_guard lock(shared->mutex);
                *finished = true;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(shared_->mutex);
    // finished is set under this same mutex, so a call that ends before the wait begins is still
    // seen.
    shared_->changed.wait(lock, [&] { return *finished || shared_->closed; });
    // False when Close released the waiter before the call finished.
    return *finished;
}

void WindowThreadCalls::Post(std::function<void()> call) {
    if (shared_->IsClosed()) {
        return;
    }
    QMetaObject::invokeMethod(
        context_.get(),
        [shared = shared_, call = std::move(call)] {
            if (!shared->IsClosed()) {
                call();
            }
        },
        Qt::QueuedConnection);
}

void WindowThreadCalls::Close() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->changed.notify_all();
}

bool WindowThreadCalls::IsClosed() const {
    return shared_->IsClosed();
}

}  // namespace veilmark
