#include "cli/standard_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console_observer.h"
#include "cli/fixed_options.h"
#include "cli/interrupt.h"

namespace veilmark::cli {
namespace {

constexpr std::size_t kCopyBuffer = std::size_t{1} << 20;
constexpr std::string_view kShownPath = "-";
constexpr int kStopCheckMilliseconds = 100;

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct StopRequested {};
// The reader of standard output went away; a filter then ends as the pipe's signal says.
struct BrokenPipe {};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, so that a failure to flush is seen.
    void Close(const std::string& what) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowErrno(what);
        }
    }

private:
    int fd_;
};

// A folder of our own under the system's temporary folder, removed with all it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
        pattern += "/veilmark-cli.XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) {
            ThrowErrno(pattern);
        }
        path_ = buffer.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Waits until fd is ready for events, looking at the stop request at least every fraction of a
// second: a signal that arrives just before a blocking call would otherwise go unnoticed.
void WaitUntilReady(int fd, short events, const std::string& what) {
    for (;;) {
        if (Interrupted().load()) {
            throw StopRequested{};
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, kStopCheckMilliseconds);
        if (ready > 0) {
            return;
        }
        if (ready < 0 && errno != EINTR) {
            ThrowErrno(what);
        }
    }
}

// Reads whatever from may give; 0 at the end.
std::size_t ReadSome(int from, char* buffer, std::size_t size, const std::string& what) {
    for (;;) {
        WaitUntilReady(from, POLLIN, what);
        const ssize_t got = ::read(from, buffer, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR && errno != EAGAIN) {
            ThrowErrno(what);
        }
    }
}

void WriteAll(int to, const char* data, std::size_t size, const std::string& what) {
    while (size > 0) {
        WaitUntilReady(to, POLLOUT, what);
        const ssize_t put = ::write(to, data, size);
        if (put < 0) {
            if (errno == EPIPE) {
                throw BrokenPipe{};
            }
            if (errno != EINTR && errno != EAGAIN) {
                ThrowErrno(what);
            }
            continue;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

void Copy(int from, int to, const std::string& fromName, const std::string& toName) {
    std::vector<char> buffer(kCopyBuffer);
    while (const std::size_t got = ReadSome(from, buffer.data(), buffer.size(), fromName)) {
        WriteAll(to, buffer.data(), got, toName);
    }
}

void Spool(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        ThrowErrno(path);
    }
    Copy(STDIN_FILENO, file.get(), "standard input", path);
    file.Close(path);
}

void CopyToStandardOutput(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        ThrowErrno(path);
    }
    Copy(file.get(), STDOUT_FILENO, path, "standard output");
}

// A failure outside the run's own steps, reported as the step it belongs to.
void ReportStep(int step) {
    PrintReport(kShownPath,
                ErrorReport{std::string(origin::kStartRun), step, DescribeCurrentException()});
}

}  // namespace

int MaskStandardInput(MaskMode mode, AnonymizingRun& run) {
    // Seen as EPIPE instead, so that the scratch folder is removed before the process ends.
    std::signal(SIGPIPE, SIG_IGN);
    // Reading the input and writing the result are the steps that read and write a file.
    constexpr int kReadStep = 140;
    constexpr int kWriteStep = 154;
    try {
        std::unique_ptr<ScratchFolder> scratch;
        std::string input;
        try {
            scratch = std::make_unique<ScratchFolder>();
            input = scratch->path() + "/stdin";
            Spool(input);
        } catch (const StopRequested&) {
            throw;
        } catch (...) {
            ReportStep(kReadStep);
            return 1;
        }

        ConsoleObserver observer({std::string(kShownPath)}, false);
        FixedOptions options(RunOptions{mode, OutputMode::ChosenFolder, scratch->path()});
        if (!run.TryBegin()) {
            return 1;
        }
        if (Interrupted().load()) {
            run.RequestStop();
        }
        const RunSummary summary = run.Execute({input}, options, observer);
        if (summary.stopped) {
            throw StopRequested{};
        }
        if (summary.filesWritten != 1 || observer.Reports() > 0) {
            return 1;
        }
        try {
            CopyToStandardOutput(OutputPathFor(input, OutputMode::ChosenFolder, scratch->path()));
        } catch (const StopRequested&) {
            throw;
        } catch (const BrokenPipe&) {
            throw;
        } catch (...) {
            ReportStep(kWriteStep);
            return 1;
        }
        return 0;
    } catch (const StopRequested&) {
        RaiseCaughtSignal();
        return 1;
    } catch (const BrokenPipe&) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
        return 1;
    }
}

}  // namespace veilmark::cli
