#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "filelist/path_bytes.h"
#include "run/anonymizing_run.h"

namespace veilmark {

class BusySign;
class CaptionProgressBar;
class Dialogs;
class WindowThreadCalls;

// The bar's value for a run: the entries finished plus the share done of the entry in progress,
// over the list's count, as a percentage from 0 to 100.
int ProgressPercent(int entriesFinished, double shareOfCurrent, int listCount);

// "Start Anonymizing" in the window: the run works on a thread of its own, and what it has to
// show (progress, the busy pointer, its messages and error reports) is carried to the window's
// thread. Messages and reports hold the run until the user has pressed OK.
class WindowRun {
public:
    // listCount gives the list's count at the moment the bar is updated: entries added during a
    // run change the share that each entry stands for.
    WindowRun(WindowThreadCalls& calls, Dialogs& dialogs, BusySign& busy, CaptionProgressBar& bar,
              RunOptionsProvider& options, std::function<int()> listCount);
    ~WindowRun();  // stops a run under way and waits for its thread
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    // Window's thread: starts a run over paths; false, doing nothing, while one is under way.
    bool Start(const PathList& paths);
    bool InProgress() const { return run_.InProgress(); }

    // Asks a run under way to stop between chunks: it ends without a message, leaves no partial
    // file and keeps every earlier result.
    void Stop();

    // The progress bar and the pointer as a run leaves them: 0, "Progress Bar", not busy.
    void ShowResting();

    // How often the bar follows a run at most.
    static constexpr int kProgressIntervalMs = 100;

private:
    class Observer;

    // What the run last said of its progress: written on the run's thread, read on the window's.
    struct Progress {
        std::mutex mutex;
        int entry = 0;  // from 1; 0 before the first entry
        double share = 0;
        QString fileName;
    };

    void ShowProgress();

    WindowThreadCalls& calls_;
    Dialogs& dialogs_;
    BusySign& busy_;
    CaptionProgressBar& bar_;
    RunOptionsProvider& options_;
    std::function<int()> listCount_;
    std::unique_ptr<Observer> observer_;
    Progress progress_;
    QTimer progressTimer_;
    AnonymizingRun run_;
    bool holdsBusy_ = false;
    std::thread thread_;
};

}  // namespace veilmark
