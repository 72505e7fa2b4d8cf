// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"

#include <string>

namespace vantrel::watch {

enum class TrayIcon { Enabled, Converting, Disabled };

// What the watch cycle and a processing run need from the options window: the
// controls' current values, read at each use and never cached, and the tray,
// timer, window and message-box actions.
class WatchHost {
public:
    virtual ~WatchHost() = default;

    virtual bool actionChecked(settings::ProcessingAction action) const = 0;
    virtual std::string utFolder() const = 0;
    virtual std::string copyScreenshotsFolder() const = 0;
    virtual int jpgCompression() const = 0;

    virtual bool gameWindowExists() = 0;
    // Whether a process of the game started from the game folder runs, where
    // processes can be seen without a window (Linux).
    virtual bool gameProcessRuns() = 0;
    virtual void stopTimer() = 0;
    virtual void trayModify(TrayIcon icon, const std::string& tip) = 0;
    virtual void trayDelete() = 0;
    virtual void showWindow() = 0;
    // A modal box with the caption "Warning", the information icon and OK.
    virtual void showWarning(const std::string& text) = 0;
    // The note after a run that did something; clicking it opens `folder`.
    virtual void showRunNote(const std::string& text, const std::string& folder) = 0;
    // One line of the program's log.
    virtual void logEvent(const std::string& event) const = 0;
};

} // namespace vantrel::watch
