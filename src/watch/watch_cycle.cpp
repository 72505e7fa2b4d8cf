// SPDX-License-Identifier: MIT
#include "watch/watch_cycle.h"

#include "watch/folder_rules.h"
#include "watch/processing.h"
#include "watch/run_texts.h"

#include <algorithm>

namespace vantrel::watch {

using settings::ProcessingAction;

void WatchCycle::TimerTimer() {
    if (host_.gameWindowExists() || host_.gameProcessRuns()) {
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
        reportFolderFailure(kUtFolderInvalidText, host_.utFolder());
        return false;
    }
    if (needsCopyFolder(action) && !copyFolderValid(host_.copyScreenshotsFolder())) {
        reportFolderFailure(kCopyFolderInvalidText, host_.copyScreenshotsFolder());
        return false;
    }
    const RunReport report = ProcessScreenshots(action, host_);
    for (const std::string& line : runLogLines(action, report)) {
        host_.logEvent(line);
    }
    if (report.handled > 0) {
        host_.showRunNote(runNoteText(action, report), report.targetFolder);
    }
    if (!report.completed()) {
        reportRunFailure(action, report);
        return false;
    }
    const std::vector<KeptSource> kept = notToldYet(report.kept);
    if (!kept.empty()) {
        // Cleared before the box, as for a failure.
        GameWasRunning = false;
        host_.showWarning(runWarningText(action, nullptr, kept));
    }
    return true;
}

std::vector<KeptSource> WatchCycle::notToldYet(const std::vector<KeptSource>& kept) {
    std::vector<KeptSource> fresh;
    for (const KeptSource& source : kept) {
        const auto told = told_.find(source.path);
        const bool same = told != told_.end() && told->second && source.stamp &&
                          told->second->sameVersion(*source.stamp);
        if (!same) {
            told_[source.path] = source.stamp;
            fresh.push_back(source);
        }
    }
    return fresh;
}

void WatchCycle::reportFolderFailure(const char* text, const std::string& folder) {
    std::string line = text;
    std::replace(line.begin(), line.end(), '\r', ' ');
    host_.logEvent(line + " (" + folder + ")");
    // The timer is stopped before the box, so no tick arrives while it is up.
    host_.stopTimer();
    host_.trayDelete();
    host_.showWindow();
    host_.showWarning(text);
    GameWasRunning = false;
}

void WatchCycle::reportRunFailure(ProcessingAction action, const RunReport& report) {
    // Cleared before the box: a tick during the box then owes no run.
    GameWasRunning = false;
    host_.showWarning(runWarningText(action, &*report.failure, notToldYet(report.kept)));
}

} // namespace vantrel::watch
