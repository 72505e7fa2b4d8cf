// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace vantrel::window::win32 {

// The program's message loop, until the end is asked for (WM_QUIT). The dialog keys
// (Tab, the arrows, Enter, Space) move between and press the controls of `window`.
void runMessageLoop(HWND window);

} // namespace vantrel::window::win32
