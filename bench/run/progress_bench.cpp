// Times the masking of one file with and without the per-chunk progress the window listens to:
//   veilmark_progress_bench with|without INPUT OUTPUT
// "with" hands every chunk's share to an observer that keeps it as the window's does (under a
// lock, for a timer to read); "without" sets no listener at all. Prints the wall seconds, the
// processor seconds of all threads (steadier on a busy machine) and the last share heard.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "run/anonymizing_run.h"
#include "run/file_masking.h"

namespace {

// The progress part of the window's observer: the latest entry and share, for a timer to show.
class LatestProgress final : public veilmark::RunObserver {
public:
    void Report(const veilmark::ErrorReport&) override {}
    void OnProgress(int, int, std::string_view) override {}
    void OnEntryProgress(int entry, double shareDone) override {
        const std::lock_guard lock(mutex_);
        if (entry_ == entry) {
            share_ = shareDone;
        }
    }
    void OnMessage(std::string_view) override {}
    void OnEnd() override {}
    double Share() {
        const std::lock_guard lock(mutex_);
        return share_;
    }

private:
    std::mutex mutex_;
    int entry_ = 1;
    double share_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "with") != 0 && std::strcmp(argv[1], "without") != 0)) {
        std::fprintf(stderr, "usage: veilmark_progress_bench with|without INPUT OUTPUT\n");
        return 2;
    }
    const bool withProgress = std::strcmp(argv[1], "with") == 0;
    LatestProgress observer;
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t processorStart = std::clock();
    veilmark::FileMasking masking(argv[2], veilmark::kDefaultChunkUnits, nullptr, observer);
    if (withProgress) {
        masking.SetShareListener([&observer](double share) { observer.OnEntryProgress(1, share); });
    }
    masking.ListAddresses();
    masking.WriteMaskedCopy(argv[3], veilmark::MaskMode::FullMask);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double processor =
        static_cast<double>(std::clock() - processorStart) / static_cast<double>(CLOCKS_PER_SEC);
    std::printf("%.4f %.4f %.2f\n", took.count(), processor, observer.Share());
    return 0;
}
