#pragma once

#include <windows.h>

#include <string>

namespace vantrel::window::win32 {

// The shell's folder browser, owned by `owner`, showing `title` above the tree of
// the computer's drives. True when the user confirmed a folder; `path` is then its
// full path as the shell gives it (a drive's root as "C:\"), empty when it has none.
// False, with `path` empty, when the browser was cancelled or closed.
bool BrowseForFolder(HWND owner, const std::string& title, std::string& path);

} // namespace vantrel::window::win32
