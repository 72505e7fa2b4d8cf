// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::test {

struct ChildOptions {
    // Variables set in the program's environment, over the test's own; one
    // given twice takes the later value.
    std::vector<std::pair<std::string, std::string>> environment;
    // A pipe to the program's standard input (otherwise /dev/null).
    bool pipeStdin = false;
    // A pipe from the program's standard output (otherwise /dev/null).
    bool pipeStdout = false;
    // Keep the test's standard error (otherwise /dev/null, for chatty servers).
    bool keepStderr = false;
    // A descriptor of the test handed to the program as its descriptor 3.
    int passFd = -1;
};

// A program started by a test. It ends with the object (SIGTERM, then SIGKILL)
// and is killed by the kernel should the test process die first. Failures to
// start throw std::runtime_error.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // The next line of standard output without its line end; nothing when the
    // program closed its output or `timeout` passed first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

    // Writes `line` and a line end to the program's standard input; false when the
    // program no longer reads it.
    bool writeLine(const std::string& line);

    // Closes the program's standard input, so it reads end-of-file.
    void closeStdin();

    // The program's wait status once it has ended; nothing if it runs on
    // after `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout);

    // True once the program has stopped (SIGSTOP), false if it has not within
    // `timeout` or has ended.
    bool waitUntilStopped(std::chrono::milliseconds timeout);

    // Sends `signal` to the program, if it still runs.
    void signal(int signal);

    // SIGTERM, `grace` to end, then SIGKILL; returns once it has ended.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

    bool ended() const { return status_.has_value(); }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

} // namespace vantrel::test
