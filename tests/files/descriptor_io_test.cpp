#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>

#include "files/file_descriptor.h"
#include "tests/support/thrown_error.h"

namespace veilmark {
namespace {

using test::ThrownSystemError;

class Pipe {
public:
    Pipe() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::system_error(errno, std::system_category(), "pipe");
        }
        read = FileDescriptor(ends[0]);
        write = FileDescriptor(ends[1]);
    }
    FileDescriptor read;
    FileDescriptor write;
};

extern "C" void IgnoreSignal(int) {}

// A stop request that comes while nothing moves on the other end of a pipe, with a signal to
// the waiting thread as a signal handler makes it: the signal breaks a blocked call off.
class StopSoon {
public:
    explicit StopSoon(std::atomic<bool>& stop)
        : waiting_(::pthread_self()), thread_([this, &stop] {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              stop.store(true);
              ::pthread_kill(waiting_, SIGUSR1);
          }) {}

private:
    pthread_t waiting_;
    std::jthread thread_;
};

class DescriptorIo : public ::testing::Test {
protected:
    DescriptorIo() {
        struct sigaction action {};
        action.sa_handler = IgnoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART, as the command line installs its handlers
        ::sigaction(SIGUSR1, &action, &previous_);
    }
    ~DescriptorIo() override { ::sigaction(SIGUSR1, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

// A stop request (a signal that came just before the call blocked) ends a wait on a pipe whose
// other end stalls.
TEST_F(DescriptorIo, StopEndsAReadFromAStalledPipe) {
    Pipe pipe;
    std::atomic<bool> stop{false};
    const StopSoon soon(stop);
    char buffer[16];
    EXPECT_THROW(ReadSome(pipe.read.Get(), buffer, sizeof buffer, "standard input", &stop),
                 WaitStopped);
}

TEST_F(DescriptorIo, StopEndsAWriteToAStalledPipe) {
    Pipe pipe;
    std::atomic<bool> stop{false};
    const StopSoon soon(stop);
    const std::string data(std::size_t{1} << 20, 'x');  // more than a pipe holds
    EXPECT_THROW(WriteFully(pipe.write.Get(), data.data(), data.size(), "standard output", &stop),
                 WaitStopped);
}

TEST_F(DescriptorIo, ReadsAndWritesWhatAPipeCarries) {
    Pipe pipe;
    std::atomic<bool> stop{false};
    WriteFully(pipe.write.Get(), "abc", 3, "standard output", &stop);
    pipe.write.Reset();
    char buffer[16];
    EXPECT_EQ(ReadSome(pipe.read.Get(), buffer, sizeof buffer, "standard input", &stop), 3u);
    EXPECT_EQ(ReadSome(pipe.read.Get(), buffer, sizeof buffer, "standard input", &stop), 0u);
}

TEST_F(DescriptorIo, WriteToAPipeWithoutReaderFailsAsABrokenPipe) {
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    Pipe pipe;
    pipe.read.Reset();
    const std::system_error e =
        ThrownSystemError([&] { WriteFully(pipe.write.Get(), "abc", 3, "standard output"); });
    EXPECT_EQ(e.code(), std::errc::broken_pipe);
    EXPECT_EQ(std::string(e.what()), "cannot write file standard output: Broken pipe");
    std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace veilmark
