// SPDX-License-Identifier: MIT
#pragma once

#include "support/temp_dir.h"
#include "window/options_window.h"
#include "window/options_window_view.h"

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::window::test {

// The check and radio boxes as the window shows them before the settings are loaded.
std::map<Check, bool> firstChecks();

// The options window as the tests script it: controls that behave as the real ones do
// (the radio group, the clamps of the spin edit and the track bar), a notification
// area that holds at most one icon, and every action of the window, tray, timer and
// dialogs recorded in order as text in `calls`.
class ScriptedView : public OptionsWindowView {
public:
    // What the window holds before the settings are loaded.
    std::map<Edit, std::string> edits{{Edit::EditUtFolder, ""},
                                      {Edit::EditCopyScreenshotsFolder, ""},
                                      {Edit::editJpgCompression, "25"}};
    // Every check and radio box of the layout, only the first action's checked.
    std::map<Check, bool> checks = firstChecks();
    int spinValue = 250;
    int position = 25;
    std::string panel;
    int panelWrites = 0;

    // Where the calls have left the window, the icon and the timer.
    bool visible = false;
    bool minimized = false;
    std::optional<watch::TrayIcon> shownIcon; // none while no icon is up
    std::string shownTip;
    NotifyIconData lastRecord;
    bool timerOn = false;
    int interval = 500;
    bool terminated = false;

    struct Box {
        std::string text;
        std::string caption;
        unsigned flags;
    };
    std::vector<Box> boxes;
    std::vector<std::string> calls;

    // The script.
    bool tray = true;
    // The answer to each message box in turn; kIdOk once none is left.
    std::deque<int> answers;
    // What the folder browser gives: a path, or nothing when it is cancelled.
    std::optional<std::string> chosenFolder;
    // The folder each browser opened at, in turn.
    std::vector<std::string> browseStarts;
    // The game window's presence at each successive look.
    std::deque<bool> gameWindows;
    // The game process's presence at each successive look, and the
    // executables each look was given.
    std::deque<bool> gameProcesses;
    std::vector<std::vector<std::string>> processLooks;
    std::string executable = "/nowhere/vantrel";

    std::string text(Edit edit) const override { return edits.at(edit); }
    void setText(Edit edit, const std::string& text) override { edits[edit] = text; }
    bool checked(Check control) const override { return checks.at(control); }
    void setChecked(Check control, bool checked) override;
    int spinEditValue() const override { return spinValue; }
    void setSpinEditValue(int value) override;
    int trackBarPosition() const override { return position; }
    void setTrackBarPosition(int value) override;
    std::string panelText() const override { return panel; }
    void setPanelText(const std::string& text) override;

    WindowHandle formHandle() override { return this; }
    void showWindow() override;
    void hideWindow() override;
    void minimizeWindow() override;
    bool trayAvailable() const override { return tray; }
    bool windowShown() const override { return visible && !minimized; }
    void focusWindow() override { calls.push_back("focus window"); }
    void notifyIcon(NotifyIconMessage message, const NotifyIconData& data) override;
    void popupMenuAtCursor() override { calls.push_back("popup menu"); }
    void showNote(const std::string& title, const std::string& text,
                  const std::string& folder) override;
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(int milliseconds) override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool browseForFolder(const std::string& title, const std::string& startFolder,
                         std::string& path) override;
    void openAddress(const std::string& address) override;
    void terminate() override;
    std::string executablePath() const override { return executable; }
    bool gameWindowExists() override;
    bool gameProcessRuns(const std::vector<std::string>& executables) override;

    // The action whose radio button is checked, by hand; none for nullopt.
    void select(std::optional<settings::ProcessingAction> action);
};

std::string iconName(watch::TrayIcon icon);

// The radio button that shows each action, as the window is laid out.
Check buttonOf(settings::ProcessingAction action);

// A game folder as the game's installer lays it out, in a temporary folder, with a
// copy-to folder beside it and the program's settings file.
struct Desk {
    Desk();
    vantrel::test::TempDir temp;
    std::string game;
    std::string copyTo;
    std::string executable;
    std::filesystem::path settingsFile;

    void writeSettings(const std::string& lines) const;
    // The value of `key` in the settings file as stored; "<no key>" or "<no file>".
    std::string savedValue(const std::string& key) const;
};

} // namespace vantrel::window::test
