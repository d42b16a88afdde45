/*
 * Runs the command-line program under test as a child process through posix_spawnp. Standard input
 * comes from a file and standard output goes to a file; standard error goes to a file or to a
 * pseudo-terminal. RunCli writes the input into a temporary folder, spawns the program and closes
 * the parent's copies of the descriptors. It then waits with WaitForCli and reads back the
 * captured streams. StartCliOnOpenPipe instead hands the pipe's write end to the caller, who must
 * later collect the process with WaitForCli. System-call failures are thrown as std::system_error
 * built from errno.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/support/temp_folder.h"

// POSIX has the program declare environ itself; Environment copies the current process's entries
// from it.
extern char** environ;

namespace veilmark::test {
namespace {

// errno is read when the exception is built, so callers whose call returns its error code must
// store it in errno first, as Spawn does.
[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The environment of this process, with TMPDIR replaced when asked.
std::vector<std::string> Environment(const std::string& temporaryDir) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // An entry is dropped only when a replacement is asked for and the entry starts with
        // TMPDIR=; for example, temporaryDir "/t" removes "TMPDIR=/tmp" and appends "TMPDIR=/t" at
        // the end.
        if (temporaryDir.empty() || std::strncmp(*entry, "TMPDIR=", 7) != 0) {
            variables.emplace_back(*entry);
        }
    }
    if (!temporaryDir.empty()) {
        variables.push_back("TMPDIR=" + temporaryDir);
    }
    return variables;
}

// The pointers lead into the strings' own buffers, so texts must outlive the result and must not
// grow meanwhile; the trailing nullptr ends the array as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns the program with the given descriptors as its standard streams.
int Spawn(const std::vector<std::string>& arguments, const std::string& temporaryDir, int in,
          int out, int err, const std::vector<std::string>& wrapper = {}) {
    // The wrapper goes first; with {"setpriv", "--reuid=nobody"} the command becomes setpriv
    // --reuid=nobody <program> arguments..., and posix_spawnp looks up argv.front() on PATH.
    std::vector<std::string> argv = wrapper;
    argv.push_back(VEILMARK_CLI);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = Environment(temporaryDir);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> envpPointers = Pointers(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The dup2 actions run in the child; every original descriptor carries O_CLOEXEC, so only the
    // three standard streams reach the new program.
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv.front().c_str(), &actions, nullptr,
                                    argvPointers.data(), envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        // posix_spawnp returns its error number instead of setting errno.
        errno = failed;
        Fail(argv.front());
    }
    return pid;
}

int OpenFile(const std::string& path, int flags) {
    // The mode matters only when O_CREAT creates the file.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail(path);
    }
    return fd;
}

std::string ReadTerminal(int master) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        // Any error, not only EIO, ends the loop and returns what was gathered so far.
        if (got <= 0) {
            return text;  // EIO once the program's side is closed and drained
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

CliOutcome WaitForCli(int pid, int deadlineSeconds) {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadlineSeconds);
    for (;;) {
        // Polls with WNOHANG every 5 ms instead of blocking, so the deadline can be enforced; a
        // return of 0 means the child is still running.
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            break;
        }
        // An interrupted waitpid is simply retried on the next pass.
        if (ended < 0 && errno != EINTR) {
            Fail("waitpid");
        }
        // After the deadline SIGKILL is sent again on each 5 ms pass until the child is reaped.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    CliOutcome outcome;
    // Exactly one field is filled; exitCode stays -1 after a signal and signal stays 0 after a
    // normal exit.
    if (WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

CliOutcome RunCli(const CliInvocation& invocation) {
    TempFolder streams;
    WriteBytes(streams / "in", invocation.input);
    const int in = OpenFile(streams / "in", O_RDONLY);
    const int out = OpenFile(streams / "out", O_WRONLY | O_CREAT | O_TRUNC);
    int err = -1;
    int master = -1;
    // Standard error on a pseudo-terminal lets the program see a terminal there. O_NOCTTY keeps
    // the test process from taking it as its controlling terminal.
    if (invocation.errorToTerminal) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            Fail("pseudo-terminal");
        }
        err = OpenFile(::ptsname(master), O_RDWR | O_NOCTTY);
    } else {
        err = OpenFile(streams / "err", O_WRONLY | O_CREAT | O_TRUNC);
    }
    const int pid =
        Spawn(invocation.arguments, invocation.temporaryDir, in, out, err, invocation.wrapper);
    ::close(in);
    ::close(out);
    ::close(err);
    // The parent's copies of the descriptors are closed before waiting, so the terminal's master
    // side reaches end of data once the child is gone.
    CliOutcome outcome = WaitForCli(pid);
    outcome.out = ReadBytes(streams / "out");
    if (master >= 0) {
        // The terminal keeps what the child wrote, so it can still be read after the child has
        // ended.
        outcome.err = ReadTerminal(master);
        ::close(master);
    } else {
        outcome.err = ReadBytes(streams / "err");
    }
    return outcome;
}

int StartCliOnOpenPipe(const std::vector<std::string>& arguments, const std::string& temporaryDir,
                       int& pipeWriteEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        Fail("pipe");
    }
    // Only standard input matters here; output and error are both discarded to /dev/null.
    const int null = OpenFile("/dev/null", O_WRONLY);
    const int pid = Spawn(arguments, temporaryDir, ends[0], null, null);
    ::close(ends[0]);
    ::close(null);
    // The write end stays open in this process, so the child never sees end of input until the
    // caller closes it.
    pipeWriteEnd = ends[1];
    return pid;
}

}  // namespace veilmark::test
