// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace vantrel::platform {

// Looks for the main window of Unreal Tournament 2004 among the top-level
// windows of the user's desktop.
class GameWindowFinder {
public:
    GameWindowFinder();
    ~GameWindowFinder();
    GameWindowFinder(const GameWindowFinder&) = delete;
    GameWindowFinder& operator=(const GameWindowFinder&) = delete;

    // True when a top-level window of the game's class exists, whatever its title.
    bool gameWindowExists();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantrel::platform
