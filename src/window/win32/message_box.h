// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace vantrel::window::win32 {

// The platform's modal message box, owned by `owner` (none when null), with its
// flags (buttons and icon); gives the button pressed. Text and caption are UTF-8;
// "\r" in the text breaks the line.
int messageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);

} // namespace vantrel::window::win32
