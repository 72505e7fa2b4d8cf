// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vantrel::platform {

// Whether the game's own builds for this system run here (Linux: the native
// game), beside the Windows game, which runs everywhere (here under Wine or
// Proton).
bool nativeGameBuildsRunHere();

// Looks through the running processes for the game. Needs no display, so it
// also finds a game whose window X cannot see (a native Wayland window). Finds
// nothing on Windows, where the game's window tells.
class GameProcessFinder {
public:
    GameProcessFinder();
    ~GameProcessFinder();
    GameProcessFinder(const GameProcessFinder&) = delete;
    GameProcessFinder& operator=(const GameProcessFinder&) = delete;

    // Whether it can find anything on this platform.
    static bool worksHere();

    // True when a running process is the game started from one of
    // `executables`, paths of existing files: the process's own executable is
    // one of them (a native build), or its command line names one of them (the
    // Windows game under Wine or Proton, named by a drive path such as
    // "Z:\games\UT2004\System\UT2004.exe", a prefix's drive "C:\..." or a path
    // of this system). A process is looked at closely while it is new, when
    // programs start one another and Wine names the game, and again about
    // once a minute; otherwise a look costs a listing of the processes.
    bool gameProcessRuns(const std::vector<std::string>& executables);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantrel::platform
