// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"
#include "watch/watch_cycle.h"
#include "watch/watch_host.h"
#include "window/options_window_view.h"
#include "window/tray_icon_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::window {

// What the platform does with the window once its close handler returns: with caNone
// it stays as the handler left it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The radio button that shows each action.
Check actionButton(settings::ProcessingAction action);

// The options window's decisions, free of any toolkit: its life cycle, the tray
// icon and menu, the watch cycle's wiring, the status-bar hints, the folder buttons
// and the settings glue. It works on the controls through `view`, which forwards
// every event of the window to the handler of the same name here.
class TFrmVantrel : private watch::WatchHost {
public:
    explicit TFrmVantrel(OptionsWindowView& view) : view_(view) {}

    // The tray icon record; FormCreate fills it.
    NotifyIconData TrayIconData;
    // Show the first-run notice at the next start.
    bool FirstRun = true;
    // Show a note after each run that did something; kept in the settings file only, with
    // no control of its own.
    bool Notify = true;
    // The watch of the game's window that the timer drives; it holds GameWasRunning.
    watch::WatchCycle Watch{*this};

    // The life cycle. The entry runs FormCreate once the window is built, and
    // FormDestroy (which lets settings::SettingsWriteError pass) after the message loop.
    void FormCreate();
    void FormClose(TCloseAction& Action);
    void FormDestroy();
    void TimerTimer();

    // The tray icon's notifications: LParam is the mouse message over the icon.
    void WMTrayIcon(std::uint32_t WParam, std::uint32_t LParam);
    void ShowOptions1Click();
    void VisitOrlisk1Click();
    void Exit1Click();
    // A key pressed while the window has the keyboard, as its virtual-key code (a letter
    // as its capital), with whether Ctrl was held. Handled is set when the key was taken:
    // Ctrl+Q ends the program as Exit does, on desktops without a tray too.
    void FormShortCut(std::uint32_t Key, bool Ctrl, bool& Handled);

    void TrackBarJpgCompressionChange();
    void TrackBarJpgCompressionEnter();
    void ButBrowseUtFolderClick();
    void ButBrowseScreenshotsFolderLocationClick();

    // The pointer moved over the window itself, between its groups: the hint is cleared.
    void FormMouseMove();
    // The pointer moved over `component`: the status bar shows its hint from the layout,
    // or is cleared, and over a component without a hint it stays as it was. The panel
    // is written only when its text changes.
    void ComponentMouseMove(Component component);
    // The same, under the names of the form's own handlers.
    void GroupBox1MouseMove() { ComponentMouseMove(Component::GroupBox1); }
    void GroupBox2MouseMove() { ComponentMouseMove(Component::GroupBox2); }
    void GroupBox3MouseMove() { ComponentMouseMove(Component::GroupBox3); }
    void EditUtFolderMouseMove() { ComponentMouseMove(Component::EditUtFolder); }
    void ButBrowseUtFolderMouseMove() { ComponentMouseMove(Component::ButBrowseUtFolder); }
    void SpinEditTimerInterValMouseMove() { ComponentMouseMove(Component::SpinEditTimerInterVal); }
    void EditCopyScreenshotsFolderMouseMove() {
        ComponentMouseMove(Component::EditCopyScreenshotsFolder);
    }
    void ButBrowseScreenshotsFolderLocationMouseMove() {
        ComponentMouseMove(Component::ButBrowseScreenshotsFolderLocation);
    }
    void editJpgCompressionMouseMove() { ComponentMouseMove(Component::editJpgCompression); }
    void lbl0percetnMouseMove() { ComponentMouseMove(Component::lbl0percetn); }
    void lbl50percentMouseMove() { ComponentMouseMove(Component::lbl50percent); }
    void lbl100percentMouseMove() { ComponentMouseMove(Component::lbl100percent); }
    void ChkBoxStartupMinimizedMouseMove() {
        ComponentMouseMove(Component::ChkBoxStartupMinimized);
    }
    void RadButConvertSreenshotsMouseMove() {
        ComponentMouseMove(Component::RadButConvertSreenshots);
    }
    void RadButCopyConvertSreenshotsMouseMove() {
        ComponentMouseMove(Component::RadButCopyConvertSreenshots);
    }
    void RadButCopySreenshotsMouseMove() { ComponentMouseMove(Component::RadButCopySreenshots); }
    void RadButDisabledMouseMove() { ComponentMouseMove(Component::RadButDisabled); }
    void WEBLabel1MouseMove() { ComponentMouseMove(Component::WEBLabel1); }
    void WEBLabel2MouseMove() { ComponentMouseMove(Component::WEBLabel2); }

    // What the controls hold before any settings are loaded: the settings' defaults for
    // the interval and the compression, and the first action. The views run it once their
    // controls are made.
    void showInitialValues();
    // Move the settings between the file beside the executable and the controls.
    // SaveSettings lets settings::SettingsWriteError pass.
    void LoadSettings();
    void SaveSettings();

    // The note after a run that did something, with `text` saying what was done; clicking
    // it opens `folder`, the one that holds the results. Nothing while Notify is off or the
    // window is on the screen, where the user sees what happened.
    void showRunNote(const std::string& text, const std::string& folder) override;
    // One line of the log for `event` (see platform::logEvent): on Windows in vantrel.log
    // beside the settings file.
    void logEvent(const std::string& event) const override;
    std::string logFilePath() const;

    // The action of the checked radio button; none when no button is checked.
    std::optional<settings::ProcessingAction> selectedAction() const;
    std::string settingsFilePath() const;

private:
    // What the watch cycle and a processing run read and do, on the live controls.
    bool actionChecked(settings::ProcessingAction action) const override;
    std::string utFolder() const override;
    std::string copyScreenshotsFolder() const override;
    int jpgCompression() const override;
    bool gameWindowExists() override;
    bool gameProcessRuns() override;
    void stopTimer() override;
    void trayModify(watch::TrayIcon icon, const std::string& tip) override;
    void trayDelete() override;
    void showWindow() override;
    void showWarning(const std::string& text) override;

    void showHint(std::string_view text);
    void showCompressionNumber();
    // The folder question; true for Yes.
    bool askToRespecify(const char* question);
    // Hides the window, or where there is no tray minimises it.
    void toTray();

    OptionsWindowView& view_;
};

} // namespace vantrel::window
