// SPDX-License-Identifier: MIT
#include "watch/folder_rules.h"

#include "platform/file_system.h"
#include "platform/game_process.h"
#include "platform/user_folders.h"

#include <algorithm>

namespace vantrel::watch {

namespace {

// A found executable's path, with whether it is a native build, so that screenshotFolders can tell
// a native game from the Windows one.
struct FoundExecutable {
    std::string path;
    bool native;
};

// An empty game folder gives no executables without asking the file system. Native builds are
// skipped where platform::nativeGameBuildsRunHere() is false. The results follow the order of
// kGameExecutables.
std::vector<FoundExecutable> executablesIn(const std::string& utFolder) {
    std::vector<FoundExecutable> found;
    if (utFolder.empty()) {
        return found;
    }
    const bool nativeRuns = platform::nativeGameBuildsRunHere();
    for (const GameExecutable& executable : kGameExecutables) {
        if (executable.native && !nativeRuns) {
            continue;
        }
        std::string path = platform::resolveBelow(utFolder, executable.below);
        if (platform::fileExists(path)) {
            found.push_back({std::move(path), executable.native});
        }
    }
    return found;
}

} // namespace

std::vector<std::string> gameExecutablesIn(const std::string& utFolder) {
    std::vector<std::string> paths;
    for (FoundExecutable& executable : executablesIn(utFolder)) {
        paths.push_back(std::move(executable.path));
    }
    return paths;
}

bool gameFolderValid(const std::string& utFolder) {
    return !executablesIn(utFolder).empty();
}

// For example, if a native build is found and the home folder holds .ut2004 plus its screenshots
// folder, the result is that folder, then the game folder's own. If only the Windows executable is
// found, or the home folder is empty, the result is the game folder's own screenshots folder
// alone.
std::vector<std::string> screenshotFolders(const std::string& utFolder) {
    const std::vector<FoundExecutable> executables = executablesIn(utFolder);
    const bool nativeGame =
        std::any_of(executables.begin(), executables.end(),
                    [](const FoundExecutable& executable) { return executable.native; });
    std::vector<std::string> folders;
    const std::string home = platform::userHomeFolder();
    if (nativeGame && !home.empty()) {
        const std::string player = platform::resolveBelow(
            platform::resolveBelow(home, kNativePlayerFolderBelow), kScreenshotsBelow);
        if (platform::directoryExists(player)) {
            folders.push_back(player);
        }
    }
    // The game folder's own screenshots folder is added without checking that it exists.
    const std::string own = platform::resolveBelow(utFolder, kScreenshotsBelow);
    // The sameFile check keeps the list from naming one directory twice when both paths lead to
    // it.
    if (folders.empty() || !platform::sameFile(folders.front(), own)) {
        folders.push_back(own);
    }
    return folders;
}

bool copyFolderValid(const std::string& copyFolder) {
    return platform::directoryExists(copyFolder);
}

bool needsCopyFolder(settings::ProcessingAction action) {
    return action == settings::ProcessingAction::ConvertMove ||
           action == settings::ProcessingAction::Move;
}

} // namespace vantrel::watch
