// SPDX-License-Identifier: MIT
#include "game_process.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

namespace fs = std::filesystem;

// parse() accepts --native only where this returns true, which on this build is every time.
bool nativeGameRunsHere() {
    return true;
}

fs::path homeFolder() {
    // HOME is used only when it holds an absolute path; otherwise the user's entry in the password
    // database is asked.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    // With no entry the path is empty, and the screenshots folder built from it becomes relative
    // to the current directory.
    return entry != nullptr && entry->pw_dir != nullptr ? fs::path(entry->pw_dir) : fs::path();
}

fs::path ownExecutable() {
    std::error_code error;
    // On failure the error code is set and an empty path is returned, so the copy in
    // layOutNativeExecutable then fails.
    return fs::read_symlink("/proc/self/exe", error);
}

bool layOutNativeExecutable(const fs::path& executable) {
    std::error_code error;
    fs::create_directories(executable.parent_path(), error);
    // Beside it first, then renamed over it: the old copy may be running.
    const fs::path copy = executable.string() + ".new";
    // overwrite_existing replaces a ".new" copy left by an earlier run; the comma expression
    // performs the rename and then tests its error code.
    return fs::copy_file(ownExecutable(), copy, fs::copy_options::overwrite_existing, error) &&
           (fs::rename(copy, executable, error), !error);
}

void continueAs(const fs::path& program, const std::string& argv0,
                const std::vector<std::string>& args) {
    // execv takes non-const pointers but does not change the strings; argv0 goes first so the new
    // process sees it as its own name.
    std::vector<char*> argv{const_cast<char*>(argv0.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
}

void waitWithoutWindow(int seconds) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocking SIGINT and SIGTERM keeps them pending instead of ending the process, so they can be
    // collected below and the caller still prints "closed".
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    if (seconds <= 0) {
        int signal = 0;
        sigwait(&stop, &signal);
        return;
    }
    const timespec wait{seconds, 0};
    // A timeout makes sigtimedwait fail with EAGAIN and ends the loop; an interruption (EINTR)
    // waits the full time again.
    while (sigtimedwait(&stop, nullptr, &wait) < 0 && errno == EINTR) {
    }
}
