#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace veilmark {

// Carries calls from worker threads to the window's thread, where every widget and box lives.
// Created on the window's thread. Closing it (the window is going) releases every worker that
// waits and drops what is still queued, so that no worker can hold up the program's exit.
class WindowThreadCalls {
public:
    WindowThreadCalls();
    ~WindowThreadCalls();
    WindowThreadCalls(const WindowThreadCalls&) = delete;
    WindowThreadCalls& operator=(const WindowThreadCalls&) = delete;

    // Runs call on the window's thread and returns once it has returned; on the window's thread
    // itself it runs at once. False when the calls are closed before the call has finished.
    bool RunAndWait(std::function<void()> call);

    // Queues call for the window's thread and returns at once; dropped once closed.
    void Post(std::function<void()> call);

    // Window's thread only: nothing runs from now on, and every waiting caller returns.
    void Close();
    bool IsClosed() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QObject> context_;
};

}  // namespace veilmark
