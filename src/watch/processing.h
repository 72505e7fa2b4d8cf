#pragma once

#include "settings/settings.h"
#include "watch/watch_host.h"

#include <string>
#include <string_view>

namespace vantrel::watch {

inline constexpr char kConvertingTip[] = "Converting Screenshots";
inline constexpr char kMovingTip[] = "Moving Screenshots";
inline constexpr char kIdleTip[] = "Vantrel";

inline constexpr char kConvertFailureText[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough "
    "Disk Space or that file isn't in use!";
inline constexpr char kMoveFailureText[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for "
    "diskspace and see if file isn't in use!";

// The text shown when a run of `action` fails.
const char* runFailureText(settings::ProcessingAction action);

// The entry name cut before its last "." with ".jpg" appended; a name without
// "." gets ".jpg" appended whole.
std::string jpegName(std::string_view entryName);

// One run of `action` over the game's screenshots folder. True when the run
// completed, also when it found nothing; false when it stopped at a failing
// entry, with the tray already back to idle.
bool ProcessScreenshots(settings::ProcessingAction action, WatchHost& host);

} // namespace vantrel::watch
