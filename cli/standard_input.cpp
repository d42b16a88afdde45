#include "cli/standard_input.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console_observer.h"
#include "cli/interrupt.h"
#include "files/file_descriptor.h"
#include "files/pending_file.h"
#include "run/anonymizing_run.h"
#include "run/file_masking.h"

namespace veilmark::cli {
namespace {

constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
constexpr std::string_view kShownPath = "-";
constexpr std::string_view kStandardInput = "standard input";
constexpr std::string_view kStandardOutput = "standard output";
// Reading the input and writing the result are the steps that read and write a file.
constexpr int kReadStep = 140;
constexpr int kWriteStep = 154;

}  // namespace

FileDescriptor SpoolStandardInput() {
    FileDescriptor spool = CreateScratchFile(TemporaryFolder());
    std::vector<char> buffer(kCopyBuffer);
    while (const std::size_t got = ReadSome(STDIN_FILENO, buffer.data(), buffer.size(),
                                            kStandardInput, &Interrupted())) {
        WriteFully(spool.Get(), buffer.data(), got, "a temporary file");
    }
    return spool;
}

namespace {

// The reader of standard output went away; a filter then ends as the pipe's signal says.
bool IsBrokenPipe() {
    try {
        throw;
    } catch (const std::system_error& e) {
        return e.code() == std::errc::broken_pipe;
    } catch (...) {
        return false;
    }
}

// A failure outside the engine's own reports, reported as the step it belongs to.
void ReportStep(int step) {
    PrintReport(kShownPath,
                ErrorReport{std::string(origin::kStartRun), step, DescribeCurrentException()});
}

struct Stopped {};

// Runs one step of the filter; false when it failed. A stop request ends the filter (Stopped); a
// failure the engine reported itself needs no more words; any other failure goes to failed,
// which runs inside the handler so that it can look at the failure (and may throw Stopped).
template <class Step, class Failed>
bool RunStep(Step&& step, Failed&& failed) {
    try {
        step();
        return true;
    } catch (const WaitStopped&) {
        throw Stopped{};
    } catch (const RunStopped&) {
        throw Stopped{};
    } catch (const MaskingReported&) {
        return false;
    } catch (...) {
        failed();
        return false;
    }
}

}  // namespace

int MaskStandardInput(MaskMode mode, bool extended, int threads) {
    // Seen as EPIPE instead, so that a failed write is told from a finished one.
    std::signal(SIGPIPE, SIG_IGN);
    ConsoleObserver observer({std::string(kShownPath)}, false);
    observer.OnProgress(1, 1, kShownPath);
    try {
        std::unique_ptr<FileMasking> masking;
        const bool listed = RunStep(
            [&] {
                masking =
                    std::make_unique<FileMasking>(SpoolStandardInput(), std::string(kShownPath),
                                                  kDefaultChunkUnits, &Interrupted(), observer);
                masking->SetExtended(extended);
                masking->SetThreads(threads);
                masking->ListAddresses();
            },
            [] { ReportStep(kReadStep); });
        if (!listed) {
            return 1;
        }
        const bool written = RunStep(
            [&] {
                FileDescriptor output =
                    Duplicate(STDOUT_FILENO, "cannot write file " + std::string(kStandardOutput));
                TextWriter writer(AdoptedDescriptor{output.Release(), std::string(kStandardOutput),
                                                    &Interrupted()},
                                  masking->Format());
                masking->WriteMaskedCopyTo(writer, mode);
            },
            [] {
                if (Interrupted().load()) {
                    throw Stopped{};
                }
                if (IsBrokenPipe()) {
                    std::signal(SIGPIPE, SIG_DFL);
                    std::raise(SIGPIPE);
                    return;
                }
                ReportStep(kWriteStep);
            });
        return written ? 0 : 1;
    } catch (const Stopped&) {
        RaiseCaughtSignal();
        return 1;
    }
}

}  // namespace veilmark::cli
