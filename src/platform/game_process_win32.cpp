// SPDX-License-Identifier: MIT
#include "platform/game_process.h"

namespace vantrel::platform {

bool nativeGameBuildsRunHere() {
    return false;
}

struct GameProcessFinder::Impl {};

// impl_ stays null here, since no member of this build reads it.
GameProcessFinder::GameProcessFinder() = default;

GameProcessFinder::~GameProcessFinder() = default;

bool GameProcessFinder::worksHere() {
    return false;
}

// Ignores the executables and lists no processes; worksHere returning false tells callers this
// finder never sees the game.
bool GameProcessFinder::gameProcessRuns(const std::vector<std::string>&) {
    return false;
}

} // namespace vantrel::platform
