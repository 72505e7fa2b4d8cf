// SPDX-License-Identifier: MIT
#include "scripted_view.h"

#include "settings/settings.h"

#include <algorithm>
#include <sstream>

namespace vantrel::window::test {

// Every check and radio box in kLayout gets an entry, and only RadButConvertSreenshots starts on,
// so exactly one radio button is checked. Rows of other kinds get no entry, so checked() on them
// throws through map::at.
std::map<Check, bool> firstChecks() {
    std::map<Check, bool> checks;
    for (const Placement& row : kLayout) {
        if (row.kind == Kind::RadioButton || row.kind == Kind::CheckBox) {
            checks[row.component] = row.component == Check::RadButConvertSreenshots;
        }
    }
    return checks;
}

// Behaves like a radio group: checking a radio button first clears all four action buttons.
// Unchecking a radio button, or setting any check box, changes only that entry. Example: with
// Convert on, setChecked(RadButCopySreenshots, true) leaves RadButCopySreenshots the only one on.
void ScriptedView::setChecked(Check control, bool checked) {
    if (checked && placementOf(control).kind == Kind::RadioButton) {
        for (Check button : {Check::RadButConvertSreenshots, Check::RadButCopyConvertSreenshots,
                             Check::RadButCopySreenshots, Check::RadButDisabled}) {
            checks[button] = false;
        }
    }
    // Assigned after the clearing loop, so the control stays set even when it is one of the four
    // just cleared.
    checks[control] = checked;
}

void ScriptedView::setSpinEditValue(int value) {
    // Same range as the real spin edit: 0 becomes 1 and 12000 becomes 9999, the values the Load
    // cases expect for those Timer keys.
    spinValue = std::clamp(value, 1, 9999);
}

void ScriptedView::setTrackBarPosition(int value) {
    // Track bar range: -3 becomes 0 and 250 becomes 100.
    position = std::clamp(value, 0, 100);
}

void ScriptedView::setPanelText(const std::string& text) {
    panel = text;
    // Counted so a test can tell a rewrite of the same text from no write at all.
    ++panelWrites;
}

void ScriptedView::showWindow() {
    calls.push_back("show window");
    visible = true;
    // Clearing minimized makes windowShown(), which needs visible && !minimized, report true.
    minimized = false;
}

void ScriptedView::hideWindow() {
    calls.push_back("hide window");
    // minimized is left as it was.
    visible = false;
}

void ScriptedView::minimizeWindow() {
    calls.push_back("minimize window");
    // The window stays visible, so windowShown() is false only because minimized is set.
    visible = true;
    minimized = true;
}

// Models a tray that holds at most one icon. Add shows an icon only when none is up. Modify
// changes it only when one is up, so a Modify after a Delete leaves the tray empty. Every record
// lands in lastRecord. shownTip is kept across a Delete.
void ScriptedView::notifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    lastRecord = data;
    switch (message) {
    case NotifyIconMessage::Add:
        calls.push_back("tray add " + iconName(data.hIcon) + ": " + tipOf(data));
        if (!shownIcon) {
            shownIcon = data.hIcon;
            shownTip = tipOf(data);
        }
        break;
    case NotifyIconMessage::Modify:
        calls.push_back("tray modify " + iconName(data.hIcon) + ": " + tipOf(data));
        if (shownIcon) {
            shownIcon = data.hIcon;
            shownTip = tipOf(data);
        }
        break;
    case NotifyIconMessage::Delete:
        calls.push_back("tray delete");
        shownIcon.reset();
        break;
    }
}

void ScriptedView::setTimerEnabled(bool enabled) {
    calls.push_back(enabled ? "timer on" : "timer off");
    timerOn = enabled;
}

void ScriptedView::setTimerInterval(int milliseconds) {
    calls.push_back("interval " + std::to_string(milliseconds));
    interval = milliseconds;
}

// Answers come from the front of the answers queue, one per box. Once the queue is empty, every
// box returns kIdOk.
int ScriptedView::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
    calls.push_back("box " + caption);
    boxes.push_back({text, caption, flags});
    if (answers.empty()) {
        return kIdOk;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedView::showNote(const std::string& title, const std::string& text,
                            const std::string& folder) {
    calls.push_back("note " + title + ": " + text + " -> " + folder);
}

// Returns true only when chosenFolder is scripted. Otherwise path becomes empty and the call reads
// as a cancel.
bool ScriptedView::browseForFolder(const std::string& title, const std::string& startFolder,
                                   std::string& path) {
    calls.push_back("browse " + title);
    browseStarts.push_back(startFolder);
    path = chosenFolder.value_or("");
    return chosenFolder.has_value();
}

void ScriptedView::openAddress(const std::string& address) {
    calls.push_back("open " + address);
}

void ScriptedView::terminate() {
    calls.push_back("terminate");
    terminated = true;
}

bool ScriptedView::gameWindowExists() {
    // Each call consumes one scripted answer. An empty queue answers false, so extra timer ticks
    // see no game. Example: {true, false} answers true, then false, then false.
    const bool present = !gameWindows.empty() && gameWindows.front();
    if (!gameWindows.empty()) {
        gameWindows.pop_front();
    }
    return present;
}

bool ScriptedView::gameProcessRuns(const std::vector<std::string>& executables) {
    // The executables are recorded before the answer is taken, so processLooks counts every look,
    // empty queue or not.
    processLooks.push_back(executables);
    const bool present = !gameProcesses.empty() && gameProcesses.front();
    if (!gameProcesses.empty()) {
        gameProcesses.pop_front();
    }
    return present;
}

void ScriptedView::select(std::optional<settings::ProcessingAction> action) {
    for (Check button : {Check::RadButConvertSreenshots, Check::RadButCopyConvertSreenshots,
                         Check::RadButCopySreenshots, Check::RadButDisabled}) {
        // Sets the four buttons directly rather than through setChecked. A nullopt leaves all four
        // off.
        checks[button] = action && button == buttonOf(*action);
    }
}

Check buttonOf(settings::ProcessingAction action) {
    switch (action) {
    case settings::ProcessingAction::Convert:
        return Check::RadButConvertSreenshots;
    case settings::ProcessingAction::ConvertMove:
        return Check::RadButCopyConvertSreenshots;
    case settings::ProcessingAction::Move:
        return Check::RadButCopySreenshots;
    case settings::ProcessingAction::Disabled:
        break;
    }
    // Disabled, and any value the switch does not list, map to RadButDisabled.
    return Check::RadButDisabled;
}

std::string iconName(watch::TrayIcon icon) {
    switch (icon) {
    case watch::TrayIcon::Enabled:
        return "Enabled";
    case watch::TrayIcon::Converting:
        return "Converting";
    case watch::TrayIcon::Disabled:
        return "Disabled";
    }
    // Any value outside the three listed gives "?".
    return "?";
}

// The settings file sits beside the executable path, in the same temporary folder as the game and
// copy folders.
Desk::Desk()
    : game(temp / "UT2004"), copyTo(temp / "Copied"),
      executable((temp.path() / "vantrel").string()), settingsFile(temp.path() / "vantrel.ini") {
    // The letter case of a real installation; the program looks for "system/ut2004.exe".
    std::filesystem::create_directories(temp.path() / "UT2004" / "System");
    // The process test expects this file's path as the one executable to look for.
    vantrel::test::writeText(temp.path() / "UT2004" / "System" / "UT2004.exe", "MZ");
    // Tests drop their screenshot bitmaps into this folder.
    std::filesystem::create_directories(temp.path() / "UT2004" / "ScreenShots");
    // A single level is enough here, since the temporary folder already exists.
    std::filesystem::create_directory(temp.path() / "Copied");
}

void Desk::writeSettings(const std::string& lines) const {
    // Replaces any existing file. Callers end each of their own lines with \r\n.
    vantrel::test::writeText(settingsFile, "[Settings]\r\n" + lines);
}

std::string Desk::savedValue(const std::string& key) const {
    // The two sentinels let a test tell a missing file from a missing key.
    if (!std::filesystem::exists(settingsFile)) {
        return "<no file>";
    }
    std::istringstream in(vantrel::test::readText(settingsFile));
    std::string line;
    while (std::getline(in, line)) {
        // The trailing carriage return is stripped, so CRLF and LF files read alike.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Matches the first line anywhere in the file, whatever its section; the kept key in
        // [Other] is found this way. The = is part of the prefix, so "Convert" does not match
        // "Convertmove=1". Example: "Timer=300" gives "300".
        if (line.rfind(key + "=", 0) == 0) {
            return line.substr(key.size() + 1);
        }
    }
    return "<no key>";
}

} // namespace vantrel::window::test
