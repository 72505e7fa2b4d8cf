#pragma once

#include "settings/settings.h"

#include <string>

// The tests the watch cycle and the options window make of the two folders, at the
// moment they are asked, against the file system.
namespace vantrel::watch {

// The game's executable below the game folder.
inline constexpr char kGameExecutableBelow[] = "/system/ut2004.exe";

// The game folder holds the game: its text followed directly by the executable's
// path names an existing file (no separator is added or removed).
bool gameFolderValid(const std::string& utFolder);

// The copy-to folder text names an existing directory; the empty text never does.
bool copyFolderValid(const std::string& copyFolder);

// ConvertMove and Move write into the copy-to folder; Convert and Disabled do not.
bool needsCopyFolder(settings::ProcessingAction action);

} // namespace vantrel::watch
