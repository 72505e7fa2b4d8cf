// SPDX-License-Identifier: MIT
#include "support/child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The constructor walks this to copy the test's own environment into the program's.
extern char** environ;

namespace vantrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Setting `fd` to -1 makes a second call a no-op. The destructor relies on this after closeStdin
// or readLine has already closed a pipe end, and so do the error paths, which pass descriptors
// that were never opened.
void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Reads errno at the time of the call, so callers must restore errno first if anything could have
// changed it since the failing call.
std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Only async-signal-safe calls from here on: the child of a fork may not
// allocate.
[[noreturn]] void runChild(char* const* argv, char* const* envp, pid_t parent, int in, int out,
                           int err, int passFd, int report) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test ended between fork and prctl, no death signal would ever come, so the child
    // gives up at once.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // The mask and the ignored dispositions would otherwise carry over into the program through
    // exec. writeLine blocks SIGPIPE, and FileSizeLimit ignores SIGXFSZ.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);

    // Everything the program gets is first copied above the standard numbers,
    // so that placing it cannot overwrite another source (a test run without
    // standard input may have opened a pipe as descriptor 0).
    const int sources[4] = {in, out, err, passFd};
    // Each copy is at 10 or above and close-on-exec, so it disappears at exec. A source that is
    // not given (-1) leaves its standard number as it is.
    int high[4];
    for (int i = 0; i < 4; ++i) {
        high[i] = sources[i] >= 0 ? ::fcntl(sources[i], F_DUPFD_CLOEXEC, 10) : -1;
    }
    // The report pipe is moved high as well, so the dup2 calls below cannot overwrite it. Its
    // close-on-exec flag closes it at a successful exec, which is the signal the parent waits for.
    const int reportFd = ::fcntl(report, F_DUPFD_CLOEXEC, 10);
    // dup2 clears close-on-exec on the target, so exactly these copies survive exec. For example,
    // /dev/null opened as 5 goes to 10, then to 0.
    for (int i = 0; i < 4; ++i) {
        if (high[i] >= 0) {
            ::dup2(high[i], i);
        }
    }
    // Nothing else of the test reaches the program.
    const unsigned lowest = passFd >= 0 ? 4 : 3;
    // Marks rather than closes, so the report pipe stays usable until exec. If close_range fails,
    // the loop marks descriptors one by one up to 4096.
    if (::close_range(lowest, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
        for (int fd = static_cast<int>(lowest); fd < 4096; ++fd) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    ::execvpe(argv[0], argv, envp);
    // execvpe returns only on failure. Its errno goes to the parent as a raw int.
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

// All allocation happens before fork, because the child may not allocate. The parent then blocks
// on the report pipe until exec has either succeeded or failed.
ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
    if (argv.empty()) {
        throw std::invalid_argument("ChildProcess: no program");
    }
    // Inherited entries whose name is given in options are dropped here and added below. For
    // example, DISPLAY=:0 with {DISPLAY, :5} gives only DISPLAY=:5.
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry without '=' makes its whole text the key.
        const std::string key = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [name, value] : options.environment) {
            replaced = replaced || name == key;
        }
        if (!replaced) {
            env.push_back(text);
        }
    }
    // A variable given twice takes its last value.
    for (auto given = options.environment.begin(); given != options.environment.end(); ++given) {
        // {A,1},{A,2}: the first is skipped because A comes again, so only A=2 is added.
        const bool givenAgain =
            std::any_of(given + 1, options.environment.end(),
                        [&](const auto& later) { return later.first == given->first; });
        if (!givenAgain) {
            env.push_back(given->first + "=" + given->second);
        }
    }
    std::vector<char*> argp;
    for (const std::string& arg : argv) {
        argp.push_back(const_cast<char*>(arg.c_str()));
    }
    argp.push_back(nullptr);
    // These pointers point into `env`, which must not change until exec.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    // Every descriptor is opened close-on-exec, so none leaks into the program unless runChild
    // places it there.
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int reportPipe[2] = {-1, -1};
    // Pipes are made only when asked for. On any failure, closeFd skips the ends still at -1.
    if (devNull < 0 || (options.pipeStdin && ::pipe2(inPipe, O_CLOEXEC) != 0) ||
        (options.pipeStdout && ::pipe2(outPipe, O_CLOEXEC) != 0) ||
        ::pipe2(reportPipe, O_CLOEXEC) != 0) {
        // The error is built before the closes, which may change errno.
        const std::runtime_error error = failure("ChildProcess: pipes");
        for (int fd : {devNull, inPipe[0], inPipe[1], outPipe[0], outPipe[1], reportPipe[0],
                       reportPipe[1]}) {
            closeFd(fd);
        }
        throw error;
    }
    const int childIn = options.pipeStdin ? inPipe[0] : devNull;
    const int childOut = options.pipeStdout ? outPipe[1] : devNull;
    // Descriptor 2 here is the test's own standard error.
    const int childErr = options.keepStderr ? 2 : devNull;

    // Taken before fork, so the child can tell whether its parent is still this process.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        runChild(argp.data(), envp.data(), parent, childIn, childOut, childErr, options.passFd,
                 reportPipe[1]);
    }
    // The closes below may change errno, so it is saved first.
    const int forkError = errno;
    // The parent must drop its copies of the child's ends. Otherwise readLine would never see
    // end-of-file, and the read below would block forever after a successful exec.
    for (int fd : {devNull, inPipe[0], outPipe[1], reportPipe[1]}) {
        closeFd(fd);
    }
    // Both stay -1 when the pipe was not asked for.
    stdin_ = inPipe[1];
    stdout_ = outPipe[0];
    if (pid_ < 0) {
        closeFd(stdin_);
        closeFd(stdout_);
        closeFd(reportPipe[0]);
        errno = forkError;
        throw failure("ChildProcess: fork");
    }
    // The report pipe closes without data once exec has succeeded.
    int execError = 0;
    ssize_t n;
    // The read returns 0 once exec has closed the child's end, or returns the errno the child
    // wrote. EINTR is retried.
    do {
        n = ::read(reportPipe[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    ::close(reportPipe[0]);
    // The child exits with 127 after reporting, so it is reaped before the throw. A missing
    // program, for example, gives ENOENT in the message.
    if (n > 0) {
        waitFor(std::chrono::seconds(5));
        closeFd(stdin_);
        closeFd(stdout_);
        errno = execError;
        throw failure("cannot run " + argv[0]);
    }
}

// stop does nothing once the program has been reaped.
ChildProcess::~ChildProcess() {
    stop();
    closeFd(stdin_);
    closeFd(stdout_);
}

// Bytes after the last line end stay in buffered_ for the next call. A chunk "a\nb" returns "a"
// and keeps "b". A last line without a line end is never returned. The timeout covers the whole
// call, across all polls.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        if (stdout_ < 0) {
            return std::nullopt;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Time left rounds down to whole milliseconds, so less than 1 ms counts as expired.
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd pfd{stdout_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        char chunk[512];
        const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End-of-file or an error closes the descriptor. Later calls still return lines already
        // buffered, then nothing.
        if (n <= 0) {
            closeFd(stdout_);
            continue;
        }
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

// While SIGPIPE is blocked, writing to a pipe with no reader fails with EPIPE, and the signal
// stays pending for this thread.
bool ChildProcess::writeLine(const std::string& line) {
    if (stdin_ < 0) {
        return false;
    }
    // A program that has ended would raise SIGPIPE, which ends the test: hold it back,
    // and drop the one the write raised.
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const std::string text = line + '\n';
    std::size_t written = 0;
    // Loops over partial writes. EINTR retries, and EPIPE or any other failure stops the loop.
    while (written < text.size()) {
        const ssize_t n = ::write(stdin_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (written < text.size()) {
        // A zero timeout only takes the pending SIGPIPE, if there is one, so it does not fire when
        // the mask is restored.
        const timespec now{};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written == text.size();
}

void ChildProcess::closeStdin() {
    closeFd(stdin_);
}

// Polls every 5 ms. Once the status is cached in status_, later calls return it at once and signal
// and stop do nothing. A zero timeout makes a single check.
std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // The raw wait status; callers decode it with WIFEXITED and the like.
            status_ = status;
        } else if (done < 0 && errno != EINTR) {
            // Reaped elsewhere; nothing more can be known.
            status_ = -1;
        } else if (Clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

// With WUNTRACED, waitpid also reports a stop. A stop is not cached, so the program still counts
// as running.
bool ChildProcess::waitUntilStopped(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (done == pid_ && WIFSTOPPED(status)) {
            return true;
        }
        if (done == pid_) {
            status_ = status;
        } else if (done < 0 && errno != EINTR) {
            status_ = -1;
        } else if (Clock::now() >= deadline) {
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return false;
}

// After reaping, the pid may belong to another process, so nothing is sent.
void ChildProcess::signal(int signal) {
    if (!status_ && pid_ > 0) {
        ::kill(pid_, signal);
    }
}

void ChildProcess::stop(std::chrono::milliseconds grace) {
    if (status_ || pid_ <= 0) {
        return;
    }
    signal(SIGTERM);
    if (!waitFor(grace)) {
        signal(SIGKILL);
        // SIGKILL cannot be caught, so this hour-long wait amounts to waiting until the program is
        // reaped.
        waitFor(std::chrono::hours(1));
    }
}

} // namespace vantrel::test
