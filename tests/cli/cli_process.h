#pragma once

#include <string>
#include <vector>

namespace veilmark::test {

struct CliOutcome {
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    std::string out;    // standard output
    std::string err;    // standard error
};

struct CliInvocation {
    std::vector<std::string> arguments;
    std::string input;             // standard input
    std::string temporaryDir;      // TMPDIR for the process, when not empty
    bool errorToTerminal = false;  // standard error on a pseudo-terminal
    // A command that runs the program in turn (such as setpriv with its options), when not empty.
    std::vector<std::string> wrapper;
};

// Runs the veilmark-cli under test to its end.
CliOutcome RunCli(const CliInvocation& invocation);

// Starts it with standard input on a pipe that stays open, so that it waits for more input.
// Returns its process id; the caller signals it and collects it with WaitForCli.
int StartCliOnOpenPipe(const std::vector<std::string>& arguments, const std::string& temporaryDir,
                       int& pipeWriteEnd);
// Waits for it to end; one that is still running after the deadline is killed (signal 9).
CliOutcome WaitForCli(int pid, int deadlineSeconds = 60);

}  // namespace veilmark::test
