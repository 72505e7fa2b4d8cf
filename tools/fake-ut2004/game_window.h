// SPDX-License-Identifier: MIT
#pragma once

// The window's lines of text, white on the window's blue.
inline constexpr const char* kGameWindowLines[] = {
    "Unreal Tournament 2004 (fake-ut2004, a stand-in for the game)",
    "Close this window to quit the game.",
};

#include <string>

// Shows a top-level window of the game, titled "Unreal Tournament 2004", until it
// is closed or `seconds` have passed (0: no time-out): on Windows one of the game's
// own class, "UT2004UnrealWWindowsViewportWindow"; on X one whose WM_CLASS names
// `windowClass`, as Wine or SDL name the game's window there. Prints "ready" once
// it is up and "closed" once it is gone; gives the program's exit status.
int showGameWindow(int seconds, const std::string& windowClass);
