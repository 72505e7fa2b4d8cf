// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace vantrel::window::win32 {

// The shell's folder browser, owned by `owner`, showing `title` above the tree of
// the computer's drives, with `startFolder` (the folder chosen before) selected and in
// view; where that is empty or no folder, nothing is selected. True when the user
// confirmed a folder; `path` is then its full path as the shell gives it (a drive's root
// as "C:\"), empty when it has none. False, with `path` empty, when the browser was
// cancelled or closed.
bool BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder,
                     std::string& path);

} // namespace vantrel::window::win32
