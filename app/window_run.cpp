#include "app/window_run.h"

#include <QString>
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

// Runs on the run's thread: everything it shows goes through the window's thread.
class WindowRun::Observer final : public RunObserver {
public:
    explicit Observer(WindowRun& owner)
        : owner_(owner), reporter_(owner.calls_, owner.dialogs_, ReportTitle::ApplicationError) {}

    void Report(const ErrorReport& report) override { reporter_.Report(report); }

    void OnProgress(int entry, int count, std::string_view fileName) override {
        owner_.calls_.Post(
            [this, entry, count,
             name = QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()))] {
                owner_.ShowProgress(entry, count, name);
            });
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
                     CaptionProgressBar& bar, RunOptionsProvider& options)
    : calls_(calls),
      dialogs_(dialogs),
      busy_(busy),
      bar_(bar),
      options_(options),
      observer_(std::make_unique<Observer>(*this)) {
    bar_.setRange(0, 100);
    ShowResting();
}

WindowRun::~WindowRun() {
    Stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool WindowRun::Start(const QStringList& paths) {
    if (!run_.TryBegin()) {
        return false;
    }
    // A run that released its claim is at its last few statements; its thread ends at once.
    if (thread_.joinable()) {
        thread_.join();
    }
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        entries.push_back(path.toStdString());
    }
    thread_ = std::thread(
        [this, entries = std::move(entries)] { run_.Execute(entries, options_, *observer_); });
    return true;
}

void WindowRun::Stop() {
    run_.RequestStop();
}

void WindowRun::ShowProgress(int entry, int count, const QString& fileName) {
    // The busy pointer comes with the first entry, so the refusals leave the pointer alone.
    if (!holdsBusy_) {
        holdsBusy_ = true;
        busy_.BeginBusy();
    }
    bar_.SetCaption(QStringLiteral("Processing: ") + fileName);
    bar_.setValue(count > 0 ? qRound(entry * 100.0 / count) : 0);
}

void WindowRun::ShowResting() {
    if (holdsBusy_) {
        holdsBusy_ = false;
        busy_.EndBusy();
    }
    bar_.SetCaption(QString::fromLatin1(kRestingCaption));
    bar_.setValue(0);
}

}  // namespace veilmark
