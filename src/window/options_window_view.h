// SPDX-License-Identifier: MIT
#pragma once

#include "window/tray_icon_data.h"
#include "window/window_layout.h"

#include <string>
#include <vector>

namespace vantrel::window {

// The edits whose text the options window's logic reads or sets, and the check and
// radio boxes it reads or checks: named by their component.
using Edit = Component;
using Check = Component;

// Message box flags and the buttons it answers with, as the platform's message box
// takes and gives them.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The program entry's box when another instance holds the guard.
inline constexpr char kAlreadyRunningText[] =
    "Vantrel is already running !\rPlease check ure system tray for the icon ;)";
inline constexpr char kAlreadyRunningCaption[] = "doh !";

// What the options window's logic needs from a toolkit: the controls' values, read
// at each use and never cached, and the window, tray, timer and dialog actions. A
// view implements each call with its toolkit's own means and decides nothing.
class OptionsWindowView {
public:
    virtual ~OptionsWindowView() = default;

    virtual std::string text(Edit edit) const = 0;
    virtual void setText(Edit edit, const std::string& text) = 0;
    // The radio buttons of a parent form one group: checking one unchecks the others,
    // unchecking one changes nothing else, so code can leave the group with none.
    virtual bool checked(Check control) const = 0;
    virtual void setChecked(Check control, bool checked) = 0;
    // SpinEditTimerInterVal: reading takes its text as typed (1 when the text is no
    // whole number, with no range check); setting clamps into 1 to 9999.
    virtual int spinEditValue() const = 0;
    virtual void setSpinEditValue(int value) = 0;
    // TrackBarJpgCompression: setting clamps into 0 to 100; a position that really
    // changes raises the change event (TrackBarJpgCompressionChange).
    virtual int trackBarPosition() const = 0;
    virtual void setTrackBarPosition(int position) = 0;
    // Panel 0 of StatusBar.
    virtual std::string panelText() const = 0;
    virtual void setPanelText(const std::string& text) = 0;

    // The window's own handle, for the tray record.
    virtual WindowHandle formHandle() = 0;
    // Visible, not minimised, and brought to the front.
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // Minimised into the taskbar, where the desktop has no notification area.
    virtual void minimizeWindow() = 0;
    virtual bool trayAvailable() const = 0;
    // Whether the window is on the screen now: shown and not minimised.
    virtual bool windowShown() const = 0;
    // The window itself takes the keyboard focus, from whichever control had it.
    virtual void focusWindow() = 0;

    // The platform's notification-area call with the window's record; its result
    // is never examined.
    virtual void notifyIcon(NotifyIconMessage message, const NotifyIconData& data) = 0;
    // PopupMenu at the mouse pointer's place on the screen.
    virtual void popupMenuAtCursor() = 0;
    // A short note with `title` and `text`: from the tray icon while it is up, else,
    // where the platform has one, through the desktop's notification service; nothing
    // where there is neither. Clicking the note opens `folder` in the file manager.
    virtual void showNote(const std::string& title, const std::string& text,
                          const std::string& folder) = 0;

    // Timer: enabling a running timer changes nothing; a new interval restarts a
    // running timer with the new period, the same interval changes nothing.
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTimerInterval(int milliseconds) = 0;

    // A modal message box; "\r" in the text breaks the line. Gives the button
    // pressed (kIdOk, kIdYes, kIdNo, or kIdCancel when the box was closed otherwise).
    virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
    // The folder browser with `title`, opening at `startFolder` (where that is no folder,
    // at the top of its tree, as with none). True when the user confirmed a folder, whose
    // full path is then in `path`; false, with `path` empty, when cancelled.
    virtual bool browseForFolder(const std::string& title, const std::string& startFolder,
                                 std::string& path) = 0;
    // Hands a web or mail address to the desktop; a failure is not reported.
    virtual void openAddress(const std::string& address) = 0;
    // Asks the message loop to end; the handler that asks finishes first.
    virtual void terminate() = 0;
    // The running program's full path; the settings file sits beside it.
    virtual std::string executablePath() const = 0;
    // Whether a top-level window of the game's class exists now.
    virtual bool gameWindowExists() = 0;
    // Whether a process of the game runs one of `executables` now.
    virtual bool gameProcessRuns(const std::vector<std::string>& executables) = 0;
};

} // namespace vantrel::window
