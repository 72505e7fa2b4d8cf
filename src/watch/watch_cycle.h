#pragma once

#include "settings/settings.h"
#include "watch/watch_host.h"

namespace vantrel::watch {

inline constexpr char kUtFolderInvalidText[] =
    "The UT2004 folder isn't valid anymore!\rPlease respecify a valid UT2004 directory!";
inline constexpr char kCopyFolderInvalidText[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To "
    "Screenshot directory!";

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
    // Runs `action`; false when the tick has ended with a report.
    bool runAction(settings::ProcessingAction action);
    void reportFolderFailure(const char* text);
    void reportRunFailure(settings::ProcessingAction action);

    WatchHost& host_;
};

} // namespace vantrel::watch
