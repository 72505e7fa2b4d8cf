#include "watch/watch_cycle.h"

#include "watch/folder_rules.h"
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
    if (host_.actionChecked(ProcessingAction::Convert) && !runAction(ProcessingAction::Convert)) {
        return;
    }
    if (host_.actionChecked(ProcessingAction::ConvertMove) &&
        !runAction(ProcessingAction::ConvertMove)) {
        return;
    }
    if (host_.actionChecked(ProcessingAction::Move) && !runAction(ProcessingAction::Move)) {
        return;
    }
    GameWasRunning = false;
}

bool WatchCycle::runAction(ProcessingAction action) {
    if (!gameFolderValid(host_.utFolder())) {
        reportFolderFailure(kUtFolderInvalidText);
        return false;
    }
    if (needsCopyFolder(action) && !copyFolderValid(host_.copyScreenshotsFolder())) {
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
