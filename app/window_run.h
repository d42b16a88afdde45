#pragma once

#include <QStringList>
#include <memory>
#include <thread>

#include "run/anonymizing_run.h"

namespace veilmark {

class BusySign;
class CaptionProgressBar;
class Dialogs;
class WindowThreadCalls;

// "Start Anonymizing" in the window: the run works on a thread of its own, and what it has to
// show (progress, the busy pointer, its messages and error reports) is carried to the window's
// thread. Messages and reports hold the run until the user has pressed OK.
class WindowRun {
public:
    WindowRun(WindowThreadCalls& calls, Dialogs& dialogs, BusySign& busy, CaptionProgressBar& bar,
              RunOptionsProvider& options);
    ~WindowRun();  // stops a run under way and waits for its thread
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Window's thread: starts a run over paths; false, doing nothing, while one is under way.
    bool Start(const QStringList& paths);
    bool InProgress() const { return run_.InProgress(); }

    // Asks a run under way to stop: it ends without a message and leaves no temporary file.
    void Stop();

    // The progress bar and the pointer as a run leaves them: 0, "Progress Bar", not busy.
    void ShowResting();

private:
    class Observer;

    void ShowProgress(int entry, int count, const QString& fileName);

    WindowThreadCalls& calls_;
    Dialogs& dialogs_;
    BusySign& busy_;
    CaptionProgressBar& bar_;
    RunOptionsProvider& options_;
    std::unique_ptr<Observer> observer_;
    AnonymizingRun run_;
    bool holdsBusy_ = false;
    std::thread thread_;
};

}  // namespace veilmark
