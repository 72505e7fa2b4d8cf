#include "watch/watch_cycle.h"

#include "platform/file_system.h"
#include "watch/processing.h"

namespace vantrel::watch {

using settings::ProcessingAction;

void WatchCycle::TimerTimer() {
    if (host_.gameWindowExists()) {
        GameWasRunning = true;
        return;
    }
    if (!GameWasRunning) {
        return;
    }
    // The game has just closed. Each action has its own test, so a completed
    // run goes on to the next one.
    if (host_.actionChecked(ProcessingAction::Convert) &&
        !runAction(ProcessingAction::Convert, false)) {
        return;
    }
    if (host_.actionChecked(ProcessingAction::ConvertMove) &&
        !runAction(ProcessingAction::ConvertMove, true)) {
        return;
    }
    if (host_.actionChecked(ProcessingAction::Move) && !runAction(ProcessingAction::Move, true)) {
        return;
    }
    GameWasRunning = false;
}

bool WatchCycle::gameFolderValid() const {
    return platform::fileExists(platform::resolveBelow(host_.utFolder(), kGameExecutableBelow));
}

bool WatchCycle::copyFolderValid() const {
    return platform::directoryExists(host_.copyScreenshotsFolder());
}

bool WatchCycle::runAction(ProcessingAction action, bool needsCopyFolder) {
    if (!gameFolderValid()) {
        reportFolderFailure(kUtFolderInvalidText);
        return false;
    }
    if (needsCopyFolder && !copyFolderValid()) {
        reportFolderFailure(kCopyFolderInvalidText);
        return false;
    }
    if (!ProcessScreenshots(action, host_)) {
        reportRunFailure(action);
        return false;
    }
    return true;
}

void WatchCycle::reportFolderFailure(const char* text) {
    // The timer is stopped before the box, so no tick arrives while it is up.
    host_.stopTimer();
    host_.trayDelete();
    host_.showWindow();
    host_.showWarning(text);
    GameWasRunning = false;
}

void WatchCycle::reportRunFailure(ProcessingAction action) {
    // Cleared before the box: a tick during the box then owes no run.
    GameWasRunning = false;
    host_.showWarning(runFailureText(action));
}

} // namespace vantrel::watch
