#pragma once

#include "settings/settings.h"
#include "watch/watch_host.h"

namespace vantrel::watch {

inline constexpr char kUtFolderInvalidText[] =
    "The UT2004 folder isn't valid anymore!\rPlease respecify a valid UT2004 directory!";
inline constexpr char kCopyFolderInvalidText[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To "
    "Screenshot directory!";

// The game's executable below the game folder.
inline constexpr char kGameExecutableBelow[] = "/system/ut2004.exe";

// The timer-driven watch for the game's window: on the first tick after the
// window has gone it checks the folders and runs the chosen action once.
class WatchCycle {
public:
    explicit WatchCycle(WatchHost& host) : host_(host) {}

    // The game's window was seen at an earlier tick and a run is owed.
    bool GameWasRunning = false;

    // The timer's tick.
    void TimerTimer();

private:
    bool gameFolderValid() const;
    bool copyFolderValid() const;
    // Runs `action`; false when the tick has ended with a report.
    bool runAction(settings::ProcessingAction action, bool needsCopyFolder);
    void reportFolderFailure(const char* text);
    void reportRunFailure(settings::ProcessingAction action);

    WatchHost& host_;
};

} // namespace vantrel::watch
