// SPDX-License-Identifier: MIT
#include "platform/game_window.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vantrel::platform {

struct GameWindowFinder::Impl {};

GameWindowFinder::GameWindowFinder() : impl_(std::make_unique<Impl>()) {}

GameWindowFinder::~GameWindowFinder() = default;

bool GameWindowFinder::gameWindowExists() {
    // With a null name, FindWindowA matches on the game's own window class alone, among top-level
    // windows only, with no state kept between calls.
    return FindWindowA("UT2004UnrealWWindowsViewportWindow", nullptr) != nullptr;
}

} // namespace vantrel::platform
