#include "app/window_run.h"

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "app/box_reporter.h"
#include "app/caption_progress_bar.h"
#include "app/dialogs.h"
#include "app/window_thread_calls.h"

namespace veilmark {
namespace {

constexpr char kRestingCaption[] = "Progress Bar";

}  // namespace

int ProgressPercent(int entriesFinished, double shareOfCurrent, int listCount) {
    if (listCount <= 0) {
        return 0;
    }
    const double share = std::clamp(shareOfCurrent, 0.0, 1.0);
    const double percent = (entriesFinished + share) * 100.0 / listCount;
    return std::clamp(qRound(percent), 0, 100);
}

// Runs on the run's thread. Progress is only noted here; the window's timer shows it, so that a
// run of many small files or one huge file costs the window the same few updates a second.
class WindowRun::Observer final : public RunObserver {
public:
    explicit Observer(WindowRun& owner)
        : owner_(owner), reporter_(owner.calls_, owner.dialogs_, ReportTitle::ApplicationError) {}

    void Report(const ErrorReport& report) override { reporter_.Report(report); }

    void OnProgress(int entry, int /*count*/, std::string_view fileName) override {
        const QString name =
            QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
        bool first = false;
        {
            const std::lock_guard lock(owner_.progress_.mutex);
            first = owner_.progress_.entry == 0;
            owner_.progress_.entry = entry;
            owner_.progress_.share = 0;
            owner_.progress_.fileName = name;
        }
        // The busy pointer and the first file name show at once; later entries wait for the
        // timer.
        if (first) {
            owner_.calls_.Post([this] { owner_.ShowProgress(); });
        }
    }

    void OnEntryProgress(int entry, double shareDone) override {
        const std::lock_guard lock(owner_.progress_.mutex);
        if (owner_.progress_.entry == entry) {
            owner_.progress_.share = shareDone;
        }
    }

    void OnMessage(std::string_view text) override {
        const bool done = text == kDone;
        owner_.calls_.RunAndWait(
            [this, done,
             message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))] {
                // The bar and the pointer are at rest before "Done." shows.
                if (done) {
                    owner_.ShowResting();
                }
                owner_.dialogs_.Message(message);
            });
    }

    void OnEnd() override {
        owner_.calls_.Post([this] { owner_.ShowResting(); });
    }

private:
    WindowRun& owner_;
    BoxReporter reporter_;
};

WindowRun::WindowRun(WindowThreadCalls& calls, Dialogs& dialogs, BusySign& busy,
                     CaptionProgressBar& bar, RunOptionsProvider& options,
                     std::function<int()> listCount)
    : calls_(calls),
      dialogs_(dialogs),
      busy_(busy),
      bar_(bar),
      options_(options),
      listCount_(std::move(listCount)),
      observer_(std::make_unique<Observer>(*this)) {
    bar_.setRange(0, 100);
    // Each update asks for the next one, so a tick that the event loop held back cannot be
    // followed at once by the one scheduled after it.
    progressTimer_.setSingleShot(true);
    progressTimer_.setInterval(kProgressIntervalMs);
    QObject::connect(&progressTimer_, &QTimer::timeout, [this] { ShowProgress(); });
    ShowResting();
}

WindowRun::~WindowRun() {
    Stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool WindowRun::Start(const PathList& paths) {
    if (!run_.TryBegin()) {
        return false;
    }
    // A run that released its claim is at its last few statements; its thread ends at once.
    if (thread_.joinable()) {
        thread_.join();
    }
    {
        const std::lock_guard lock(progress_.mutex);
        progress_.entry = 0;
        progress_.share = 0;
        progress_.fileName.clear();
    }
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(paths.size()));
    for (const QByteArray& path : paths) {
        entries.push_back(NativePath(path));
    }
    thread_ = std::thread(
        [this, entries = std::move(entries)] { run_.Execute(entries, options_, *observer_); });
    return true;
}

void WindowRun::Stop() {
    run_.RequestStop();
}

void WindowRun::ShowProgress() {
    int entry = 0;
    double share = 0;
    QString fileName;
    {
        const std::lock_guard lock(progress_.mutex);
        entry = progress_.entry;
        share = progress_.share;
        fileName = progress_.fileName;
    }
    // Nothing to show before the first entry, nor once the run has come to rest.
    if (entry == 0 || !run_.InProgress()) {
        return;
    }
    // The busy pointer comes with the first entry, so the refusals leave the pointer alone.
    if (!holdsBusy_) {
        holdsBusy_ = true;
        busy_.BeginBusy();
    }
    bar_.SetCaption(QStringLiteral("Processing: ") + fileName);
    bar_.setValue(ProgressPercent(entry - 1, share, listCount_()));
    progressTimer_.start();
}

void WindowRun::ShowResting() {
    progressTimer_.stop();
    if (holdsBusy_) {
        holdsBusy_ = false;
        busy_.EndBusy();
    }
    bar_.SetCaption(QString::fromLatin1(kRestingCaption));
    bar_.setValue(0);
}

}  // namespace veilmark
