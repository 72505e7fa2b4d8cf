// SPDX-License-Identifier: MIT
#pragma once

#include "platform/game_process.h"
#include "platform/game_window.h"
#include "window/options_window.h"
#include "window/options_window_view.h"
#include "window/win32/link_label.h"
#include "window/win32/notify_area.h"
#include "window/win32/spin_edit.h"
#include "window/window_layout.h"

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace vantrel::window::win32 {

// The options window in plain Win32: a window of the class "TFrmVantrel" with its
// controls made from the window's layout, laid out for the monitor's DPI, each event handed
// to the handler of the same name in the window's logic, which works on the controls
// through this view.
class OptionsWindowWin32 final : public OptionsWindowView {
public:
    // Builds the window hidden, centred on the primary monitor, with every control at
    // its place and holding its first value. The program's resources (the icons) come
    // from the running executable.
    OptionsWindowWin32();
    ~OptionsWindowWin32() override;
    OptionsWindowWin32(const OptionsWindowWin32&) = delete;
    OptionsWindowWin32& operator=(const OptionsWindowWin32&) = delete;

    // The window's decisions. The entry runs FormCreate once the window is built, and
    // destroyForm after the message loop.
    TFrmVantrel& logic() { return logic_; }

    HWND handle() const { return window_; }
    HWND control(Component component) const {
        return controls_[static_cast<std::size_t>(component)];
    }
    HWND spinEditStepButtons() const { return spinEdit_.stepButtons(); }
    HMENU popupMenu() const { return PopupMenu; }
    unsigned dpi() const { return dpi_; }
    bool timerRunning() const { return timerEnabled_ && timerInterval_ > 0; }
    int timerInterval() const { return timerInterval_; }
    const NotifyArea& notifyArea() const { return notifyArea_; }
    NotifyArea& notifyArea() { return notifyArea_; }

    // Whether an end of the program has been asked for.
    bool Terminated() const { return terminated_; }

    // The end of the program: the window goes from the screen, FormDestroy saves the
    // settings, a settings file that could not be written is reported in the
    // application's error box, and the window is destroyed. Runs once.
    void destroyForm();

    // Whether the desktop has a notification area; by default whether the taskbar is up.
    void setTrayAvailability(std::function<bool()> available);
    // The settings file sits beside this path; by default the running executable's.
    void setExecutablePath(std::string path) { executablePath_ = std::move(path); }
    // Opens an address, or the folder of a clicked note, with the shell's show command for
    // its window: the links ask for SW_SHOWMAXIMIZED, the tray menu and the note for
    // SW_SHOWNORMAL. By default ShellExecuteW.
    using AddressOpener = std::function<void(const std::string& address, int showCommand)>;
    void setAddressOpener(AddressOpener opener);

    // The tray menu's items, as WM_COMMAND identifies them.
    static constexpr int kShowOptions1 = 101;
    static constexpr int kVisitOrlisk1 = 102;
    static constexpr int kExit1 = 103;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK componentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR index, DWORD_PTR self);
    LRESULT windowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT componentMessage(Component component, HWND window, UINT message, WPARAM wParam,
                             LPARAM lParam);

    void createControls();
    HWND createControl(const Placement& placement);
    void createPopupMenu();
    // Fonts, places and sizes for `dpi`.
    void arrange(unsigned dpi);
    void centreOnPrimaryMonitor();
    void command(int id, int code, HWND from);
    LRESULT controlColour(HDC dc, HWND from, UINT message, WPARAM wParam, LPARAM lParam);
    void activated(bool active);
    void updateRadioTabStops();
    void openWith(const std::string& address, int showCommand);
    // Hands a key press to the logic; true when it was taken.
    bool shortCut(WPARAM key);
    // The component whose control `window` is; none for any other window.
    std::optional<Component> componentOf(HWND window) const;
    HWND imageOf(watch::TrayIcon icon) const;
    void applyTimer();

    std::string text(Edit edit) const override;
    void setText(Edit edit, const std::string& text) override;
    bool checked(Check control) const override;
    void setChecked(Check control, bool checked) override;
    int spinEditValue() const override;
    void setSpinEditValue(int value) override;
    int trackBarPosition() const override;
    void setTrackBarPosition(int position) override;
    std::string panelText() const override;
    void setPanelText(const std::string& text) override;
    WindowHandle formHandle() override;
    void showWindow() override;
    void hideWindow() override;
    void minimizeWindow() override;
    bool trayAvailable() const override;
    bool windowShown() const override;
    void focusWindow() override;
    void notifyIcon(NotifyIconMessage message, const NotifyIconData& data) override;
    void popupMenuAtCursor() override;
    void showNote(const std::string& title, const std::string& text,
                  const std::string& folder) override;
    void setTimerEnabled(bool enabled) override;
    void setTimerInterval(int milliseconds) override;
    int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    bool browseForFolder(const std::string& title, const std::string& startFolder,
                         std::string& path) override;
    void openAddress(const std::string& address) override;
    void terminate() override;
    std::string executablePath() const override;
    bool gameWindowExists() override;
    bool gameProcessRuns(const std::vector<std::string>& executables) override;

    HWND window_ = nullptr;
    std::array<HWND, kComponentCount> controls_{};
    SpinEdit spinEdit_;
    std::map<Component, LinkLabel> links_;
    // The tray's three pictures, held by the hidden images; freed with the window.
    std::array<HICON, 3> icons_{};
    HFONT font_ = nullptr;
    HFONT underlinedFont_ = nullptr;
    unsigned dpi_ = 0;
    HMENU PopupMenu = nullptr;
    NotifyArea notifyArea_;
    platform::GameWindowFinder gameWindows_;
    platform::GameProcessFinder gameProcesses_;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    bool timerEnabled_ = false;
    int timerInterval_ = 500;
    bool terminated_ = false;
    bool formDestroyed_ = false;
    std::function<bool()> trayAvailable_;
    std::string executablePath_;
    AddressOpener addressOpener_;
    // The folder the last note opens when clicked.
    std::string noteFolder_;
    TFrmVantrel logic_{*this};
};

} // namespace vantrel::window::win32
