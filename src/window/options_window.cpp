// SPDX-License-Identifier: MIT
#include "window/options_window.h"

#include "platform/event_log.h"
#include "platform/game_process.h"
#include "watch/folder_rules.h"
#include "watch/processing.h"
#include "window/build_config.h"

#include <array>
#include <utility>

namespace vantrel::window {

using settings::ProcessingAction;

namespace {

// Each line break in these message texts is a '\r', as the warning boxes receive them.
constexpr char kFirstRunText[] =
    "This is the first time you run the program\rPlease take the time to fill in the options!";
constexpr char kUtFolderQuestion[] =
    "The UT2004 folder is not valid!\rDo you want to Specify a valid UT2004 directory?\rAnswer "
    "Yes to respecify, answer no to quit the program";
constexpr char kCopyFolderQuestion[] =
    "The screenshots folder does not exist!\rDo you want to Specify a valid screenshot "
    "directory?\rAnswer Yes to respecify, answer no to quit the program";

constexpr char kUtFolderTitle[] = "Select the Unreal tournament 2004 Folder";
constexpr char kCopyFolderTitle[] = "Select the folder to save screenshots";

constexpr char kNoteTitle[] = "Vantrel";
constexpr char kSettingsFileName[] = "vantrel.ini";
constexpr char kLogFileName[] = "vantrel.log";

// The virtual-key code of the letter Q.
constexpr std::uint32_t kVkQ = 'Q';

// In the order the watch cycle tests them, and the settings file stores them.
constexpr std::array<std::pair<ProcessingAction, Check>, 4> kActionButtons{{
    {ProcessingAction::Convert, Check::RadButConvertSreenshots},
    {ProcessingAction::ConvertMove, Check::RadButCopyConvertSreenshots},
    {ProcessingAction::Move, Check::RadButCopySreenshots},
    {ProcessingAction::Disabled, Check::RadButDisabled},
}};

} // namespace

// Looks up the radio button for `action` in kActionButtons; an action not in the table falls back
// to RadButDisabled, so actionChecked() then reports the Disabled button's state.
Check actionButton(ProcessingAction action) {
    for (const auto& [shown, button] : kActionButtons) {
        if (shown == action) {
            return button;
        }
    }
    return Check::RadButDisabled;
}

// Sets up the tray record before anything can show the icon, then loads the settings into the
// controls, and only then decides how to start, because every later test reads those controls.
void TFrmVantrel::FormCreate() {
    TrayIconData.cbSize = kNotifyIconDataSize;
    TrayIconData.hWnd = view_.formHandle();
    TrayIconData.uID = kTrayIconId;
    TrayIconData.uFlags = kNifMessage | kNifIcon | kNifTip;
    TrayIconData.uCallbackMessage = kTrayCallbackMessage;
    setTip(TrayIconData, watch::kIdleTip);

    LoadSettings();
    // Cleared so that the first tick owes no run until the game has been seen.
    Watch.GameWasRunning = false;
    showCompressionNumber();

    if (view_.checked(Check::ChkBoxStartupMinimized)) {
        // The icon follows the loaded action: Disabled shows the disabled icon, and any other
        // action (or none checked) shows the enabled one.
        TrayIconData.hIcon = view_.checked(Check::RadButDisabled) ? watch::TrayIcon::Disabled
                                                                  : watch::TrayIcon::Enabled;
        view_.notifyIcon(NotifyIconMessage::Add, TrayIconData);
        // At the window's own 500 ms until a close applies the field's interval, and
        // whatever the action.
        view_.setTimerEnabled(true);
        // Hidden, with no tray icon to bring it back, the program would be out of reach.
        if (!view_.trayAvailable()) {
            view_.minimizeWindow();
        }
    } else {
        view_.showWindow();
    }

    // Asked after the window is placed; cleared here so that SaveSettings stores false and the
    // note appears only once.
    if (FirstRun) {
        view_.messageBox(kFirstRunText, "First Run", kMbOk | kMbIconInformation);
        FirstRun = false;
    }
}

// Closing never destroys the window: it goes to the tray or, when a folder test fails and the user
// answers Yes, stays open for the folder to be fixed.
void TFrmVantrel::FormClose(TCloseAction& Action) {
    Action = TCloseAction::caNone;

    // With Disabled chosen, no folder is tested and the timer is left as it was.
    if (view_.checked(Check::RadButDisabled)) {
        TrayIconData.hIcon = watch::TrayIcon::Disabled;
        view_.notifyIcon(NotifyIconMessage::Add, TrayIconData);
        toTray();
        return;
    }

    TrayIconData.hIcon = watch::TrayIcon::Enabled;
    // Set before the tests, so it holds even when one fails. Clamped: a timer at 0
    // would never tick on one platform and spin at every pass of the loop on another.
    view_.setTimerInterval(settings::clampTimerInterval(view_.spinEditValue()));

    // A Yes answer returns with the window open and the timer not enabled here; a No ends the
    // program.
    if (!watch::gameFolderValid(utFolder())) {
        if (!askToRespecify(kUtFolderQuestion)) {
            view_.terminate();
        }
        return;
    }
    // With no action button checked, there is nothing to test against the copy folder, and the
    // window still goes to the tray with the timer on.
    const std::optional<ProcessingAction> action = selectedAction();
    if (action && watch::needsCopyFolder(*action) &&
        !watch::copyFolderValid(copyScreenshotsFolder())) {
        if (!askToRespecify(kCopyFolderQuestion)) {
            view_.terminate();
        }
        return;
    }

    toTray();
    view_.notifyIcon(NotifyIconMessage::Add, TrayIconData);
    view_.setTimerEnabled(true);
}

// Example: the action is Move and the copy folder no longer exists, so startup minimized is
// unchecked before saving, and the next start opens the window.
void TFrmVantrel::FormDestroy() {
    // Folders that do not fit the action would greet the next start with a warning from
    // the tray; the window shows instead.
    const std::optional<ProcessingAction> action = selectedAction();
    // Disabled, or no action at all, needs no folders, so the checkbox is left as it is.
    if (action && *action != ProcessingAction::Disabled) {
        const bool fit =
            watch::gameFolderValid(utFolder()) &&
            (!watch::needsCopyFolder(*action) || watch::copyFolderValid(copyScreenshotsFolder()));
        if (!fit) {
            view_.setChecked(Check::ChkBoxStartupMinimized, false);
        }
    }
    SaveSettings();
}

void TFrmVantrel::TimerTimer() {
    Watch.TimerTimer();
}

// LParam carries the mouse message for the tray icon; every other message is ignored.
void TFrmVantrel::WMTrayIcon(std::uint32_t, std::uint32_t LParam) {
    switch (LParam) {
    case kWmLButtonUp:
        // The timer runs on: the watch goes on while the window is open.
        trayDelete();
        view_.showWindow();
        break;
    case kWmRButtonDown:
        view_.popupMenuAtCursor();
        break;
    default:
        break;
    }
}

// Unlike a left click on the icon, this menu item also stops the watch while the window is open.
void TFrmVantrel::ShowOptions1Click() {
    view_.showWindow();
    view_.setTimerEnabled(false);
    trayDelete();
}

void TFrmVantrel::VisitOrlisk1Click() {
    view_.openAddress(kWebAddress);
}

void TFrmVantrel::Exit1Click() {
    trayDelete();
    view_.terminate();
}

// Only Ctrl+Q is marked handled; every other key is left for the window's own handling.
void TFrmVantrel::FormShortCut(std::uint32_t Key, bool Ctrl, bool& Handled) {
    Handled = Ctrl && Key == kVkQ;
    if (Handled) {
        Exit1Click();
    }
}

void TFrmVantrel::TrackBarJpgCompressionChange() {
    showCompressionNumber();
}

void TFrmVantrel::TrackBarJpgCompressionEnter() {
    // The slider is moved with the mouse only; the keyboard focus goes back to the window.
    view_.focusWindow();
}

void TFrmVantrel::ButBrowseUtFolderClick() {
    std::string path;
    // The browser starts at the folder now typed; a cancelled browse leaves the field unchanged.
    if (view_.browseForFolder(kUtFolderTitle, utFolder(), path)) {
        view_.setText(Edit::EditUtFolder, path);
    }
}

void TFrmVantrel::ButBrowseScreenshotsFolderLocationClick() {
    std::string path;
    if (view_.browseForFolder(kCopyFolderTitle, copyScreenshotsFolder(), path)) {
        view_.setText(Edit::EditCopyScreenshotsFolder, path);
    }
}

void TFrmVantrel::FormMouseMove() {
    showHint({});
}

// A component without a hint leaves the panel as it is; moving over the form itself clears it.
void TFrmVantrel::ComponentMouseMove(Component component) {
    if (const char* hint = placementOf(component).hint) {
        showHint(hint);
    }
}

// Takes its values from a default-constructed Settings, with Convert as the chosen action.
void TFrmVantrel::showInitialValues() {
    const settings::Settings defaults;
    view_.setSpinEditValue(defaults.TimerInterval);
    view_.setTrackBarPosition(defaults.JpgCompression);
    showCompressionNumber();
    view_.setChecked(actionButton(ProcessingAction::Convert), true);
}

void TFrmVantrel::LoadSettings() {
    const settings::Settings loaded = settings::loadSettings(settingsFilePath());

    view_.setText(Edit::EditUtFolder, loaded.UtFolder);
    view_.setText(Edit::EditCopyScreenshotsFolder, loaded.CopyScreenshotsFolder);
    view_.setSpinEditValue(loaded.TimerInterval);
    view_.setTrackBarPosition(loaded.JpgCompression);
    // Each layout row with a setting ties a checkbox to a bool field of Settings through a member
    // pointer; rows without one are skipped.
    for (const Placement& row : kLayout) {
        if (row.setting != nullptr) {
            view_.setChecked(row.component, loaded.*row.setting);
        }
    }
    // Set one after another, so that a file whose four keys all read false leaves none
    // checked.
    for (const auto& [action, button] : kActionButtons) {
        view_.setChecked(button, loaded.Action == action);
    }
    // These two have no control, so they live only in the window and go back to the file in
    // SaveSettings.
    FirstRun = loaded.FirstRun;
    Notify = loaded.Notify;
}

void TFrmVantrel::SaveSettings() {
    settings::Settings current;
    current.UtFolder = utFolder();
    current.CopyScreenshotsFolder = copyScreenshotsFolder();
    // As typed: a value outside the range is kept until the next load clamps it.
    current.TimerInterval = view_.spinEditValue();
    current.JpgCompression = jpgCompression();
    // The same member pointers as in LoadSettings, so every checkbox loaded is also saved.
    for (const Placement& row : kLayout) {
        if (row.setting != nullptr) {
            current.*row.setting = view_.checked(row.component);
        }
    }
    // Empty when no action button is checked.
    current.Action = selectedAction();
    current.FirstRun = FirstRun;
    current.Notify = Notify;
    settings::saveSettings(settingsFilePath(), current);
}

// No note appears while notes are turned off, or while the window is on screen, where the user can
// see the log line anyway.
void TFrmVantrel::showRunNote(const std::string& text, const std::string& folder) {
    if (!Notify || view_.windowShown()) {
        return;
    }
    view_.showNote(kNoteTitle, text, folder);
}

void TFrmVantrel::logEvent(const std::string& event) const {
    platform::logEvent(logFilePath(), event);
}

// Example: a settings path ending in "dir/vantrel.ini" gives "dir/vantrel.log". A path that does
// not end in the settings name has the log name appended directly.
std::string TFrmVantrel::logFilePath() const {
    std::string path = settingsFilePath();
    // The log sits beside the settings file, wherever that is kept.
    const std::string_view name = kSettingsFileName;
    if (path.ends_with(name)) {
        path.resize(path.size() - name.size());
    }
    return path + kLogFileName;
}

// The first checked button in table order wins. With none checked, the result is empty.
std::optional<ProcessingAction> TFrmVantrel::selectedAction() const {
    for (const auto& [action, button] : kActionButtons) {
        if (view_.checked(button)) {
            return action;
        }
    }
    return std::nullopt;
}

std::string TFrmVantrel::settingsFilePath() const {
    return settings::locateSettings(view_.executablePath());
}

bool TFrmVantrel::actionChecked(ProcessingAction action) const {
    return view_.checked(actionButton(action));
}

std::string TFrmVantrel::utFolder() const {
    return view_.text(Edit::EditUtFolder);
}

std::string TFrmVantrel::copyScreenshotsFolder() const {
    return view_.text(Edit::EditCopyScreenshotsFolder);
}

int TFrmVantrel::jpgCompression() const {
    return view_.trackBarPosition();
}

bool TFrmVantrel::gameWindowExists() {
    return view_.gameWindowExists();
}

// Where the process finder does not work, this is false and the game folder is not scanned, so
// only the window test counts.
bool TFrmVantrel::gameProcessRuns() {
    return platform::GameProcessFinder::worksHere() &&
           view_.gameProcessRuns(watch::gameExecutablesIn(utFolder()));
}

void TFrmVantrel::stopTimer() {
    view_.setTimerEnabled(false);
}

void TFrmVantrel::trayModify(watch::TrayIcon icon, const std::string& tip) {
    TrayIconData.hIcon = icon;
    setTip(TrayIconData, tip);
    view_.notifyIcon(NotifyIconMessage::Modify, TrayIconData);
}

void TFrmVantrel::trayDelete() {
    view_.notifyIcon(NotifyIconMessage::Delete, TrayIconData);
}

void TFrmVantrel::showWindow() {
    view_.showWindow();
}

void TFrmVantrel::showWarning(const std::string& text) {
    view_.messageBox(text, "Warning", kMbOk | kMbIconInformation);
}

void TFrmVantrel::showHint(std::string_view text) {
    // The panel is written only when the hint changes, not at every move.
    if (view_.panelText() != text) {
        view_.setPanelText(std::string(text));
    }
}

void TFrmVantrel::showCompressionNumber() {
    view_.setText(Edit::editJpgCompression, std::to_string(view_.trackBarPosition()));
}

// True only for a Yes answer; a No, or any other result, counts as a refusal.
bool TFrmVantrel::askToRespecify(const char* question) {
    return view_.messageBox(question, "Warning", kMbYesNo | kMbIconQuestion) == kIdYes;
}

// Hides the window only when a tray icon can bring it back; otherwise it is minimized, so it stays
// reachable.
void TFrmVantrel::toTray() {
    if (view_.trayAvailable()) {
        view_.hideWindow();
    } else {
        view_.minimizeWindow();
    }
}

} // namespace vantrel::window
