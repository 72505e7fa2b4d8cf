// SPDX-License-Identifier: MIT
#pragma once

#include "platform/file_system.h"
#include "settings/settings.h"
#include "watch/processing.h"
#include "watch/watch_host.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::watch {

inline constexpr char kUtFolderInvalidText[] =
    "The UT2004 folder isn't valid anymore!\rPlease respecify a valid UT2004 directory!";
inline constexpr char kCopyFolderInvalidText[] =
    "The Copy Screenshots to folder isn't valid anymore!\rPlease respecify a valid Copy To "
    "Screenshot directory!";

// The timer-driven watch for the game: on the first tick after its window (or
// its process) has gone it checks the folders and runs the chosen action once.
// Sources a run leaves where they are are told about once each while they
// stay unchanged, not again after every game.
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
    void reportFolderFailure(const char* text, const std::string& folder);
    void reportRunFailure(settings::ProcessingAction action, const RunReport& report);
    // The kept sources not told about yet, which are told about from now on.
    std::vector<KeptSource> notToldYet(const std::vector<KeptSource>& kept);

    WatchHost& host_;
    // The kept sources told about, as they were then.
    std::map<std::string, std::optional<platform::FileStamp>> told_;
};

} // namespace vantrel::watch
