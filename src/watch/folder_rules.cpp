#include "watch/folder_rules.h"

#include "platform/file_system.h"

namespace vantrel::watch {

bool gameFolderValid(const std::string& utFolder) {
    return platform::fileExists(platform::resolveBelow(utFolder, kGameExecutableBelow));
}

bool copyFolderValid(const std::string& copyFolder) {
    return platform::directoryExists(copyFolder);
}

bool needsCopyFolder(settings::ProcessingAction action) {
    return action == settings::ProcessingAction::ConvertMove ||
           action == settings::ProcessingAction::Move;
}

} // namespace vantrel::watch
