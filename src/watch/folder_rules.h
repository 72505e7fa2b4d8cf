// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"

#include <string>
#include <vector>

// The tests the watch cycle and the options window make of the two folders, at the
// moment they are asked, against the file system.
namespace vantrel::watch {

// An executable of the game below the game folder.
struct GameExecutable {
    const char* below;
    // A build for Linux itself; the others is the Windows game, which Linux
    // runs under Wine or Proton.
    bool native;
};

// The Windows game, and the native Linux builds: those of the community's
// 2026 installer for x86-64, arm64 and ppc64le, and the 2004 port's.
inline constexpr GameExecutable kGameExecutables[] = {
    {"/system/ut2004.exe", false}, {"/System/UT2004", true},
    {"/SystemARM64/UT2004", true}, {"/SystemPPC64LE/UT2004-powerpc64le", true},
    {"/System/ut2004-bin", true},
};

// Below the game folder, and below the player's own folder of a native build
// in the home folder.
inline constexpr char kScreenshotsBelow[] = "/screenshots";
inline constexpr char kNativePlayerFolderBelow[] = "/.ut2004";

// The game's executables that exist below `utFolder` as files, each component
// matched without regard to letter case (no separator is added or removed):
// only those of the builds that run on this platform.
std::vector<std::string> gameExecutablesIn(const std::string& utFolder);

// The game folder holds the game: one of its executables is there.
bool gameFolderValid(const std::string& utFolder);

// The folders the game saves its screenshots in: its own screenshots folder,
// and for a native build first the player's own (~/.ut2004/ScreenShots), where
// that folder exists. Letter case is matched as in gameExecutablesIn.
std::vector<std::string> screenshotFolders(const std::string& utFolder);

// The copy-to folder text names an existing directory; the empty text never does.
bool copyFolderValid(const std::string& copyFolder);

// ConvertMove and Move write into the copy-to folder; Convert and Disabled do not.
bool needsCopyFolder(settings::ProcessingAction action);

} // namespace vantrel::watch
