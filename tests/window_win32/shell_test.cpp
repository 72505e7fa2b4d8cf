// SPDX-License-Identifier: MIT
// What the window does with the rest of the system: the tray record and the shell's
// notification area, the folder browser, the watch timer, a change of DPI and a
// request to close.

#include "shown_window.h"

#include "platform/text_win32.h"
#include "window/tray_icon_data.h"
#include "window/win32/notify_area.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace vantrel::window::win32::test {
namespace {

namespace fs = std::filesystem;

// --- The tray record -----------------------------------------------------------------

TEST(TrayRecord, IsTheFirstLayoutOfThePlatformsRecord) {
    NotifyIconData data;
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = reinterpret_cast<WindowHandle>(0x1234);
    data.uID = kTrayIconId;
    data.uFlags = kNifMessage | kNifIcon | kNifTip;
    data.uCallbackMessage = kTrayCallbackMessage;
    setTip(data, "Converting Screenshots");
    const auto icon = reinterpret_cast<HICON>(0x5678);

    const NOTIFYICONDATAA record = platformRecord(data, icon);
    // 88 bytes with the 4-byte handles of 32-bit Windows, 104 with the 8-byte ones here.
    EXPECT_EQ(record.cbSize, sizeof(void*) == 8 ? 104U : 88U);
    EXPECT_EQ(record.hWnd, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(record.uID, 2U);
    EXPECT_EQ(record.uFlags, 7U);
    EXPECT_EQ(record.uCallbackMessage, 0x401U);
    EXPECT_EQ(record.hIcon, icon);
    EXPECT_EQ(std::memcmp(record.szTip, data.szTip.data(), 64), 0);
    EXPECT_STREQ(record.szTip, "Converting Screenshots");
}

// A minimised start: the icon is up, the timer on.
class InTheTray : public ShownWindow {
protected:
    void SetUp() override {
        vantrel::test::writeText(folder.path() / "vantrel.ini",
                                 "[Settings]\r\nfirstrun=0\r\nMinimized=1\r\n");
        window.setExecutablePath(folder / "vantrel.exe");
        window.logic().FormCreate();
        pump(window.handle());
    }

    // Whether the shell holds the window's icon: only an icon that is up can be changed.
    bool iconHeld() {
        NOTIFYICONDATAA record{};
        record.cbSize = NOTIFYICONDATAA_V1_SIZE;
        record.hWnd = window.handle();
        record.uID = kTrayIconId;
        return Shell_NotifyIconA(NIM_MODIFY, &record) != FALSE;
    }

    void sendTaskbarCreated() {
        SendMessageW(window.handle(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    }
};

TEST_F(InTheTray, TheIconComesBackWhenTheTaskbarIsMadeAnew) {
    ASSERT_TRUE(iconHeld()) << "the shell has no icon after a minimised start";
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    EXPECT_TRUE(window.timerRunning());
    EXPECT_EQ(window.timerInterval(), 500);

    // A new taskbar knows no icons.
    NOTIFYICONDATAA record{};
    record.cbSize = NOTIFYICONDATAA_V1_SIZE;
    record.hWnd = window.handle();
    record.uID = kTrayIconId;
    Shell_NotifyIconA(NIM_DELETE, &record);
    ASSERT_FALSE(iconHeld());
    sendTaskbarCreated();
    EXPECT_TRUE(iconHeld());
}

TEST_F(InTheTray, AnIconTakenDownStaysDownWhenTheTaskbarIsMadeAnew) {
    // A left click: the icon goes, the window shows.
    SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    EXPECT_FALSE(iconHeld());
    sendTaskbarCreated();
    EXPECT_FALSE(iconHeld());
    EXPECT_TRUE(window.timerRunning()) << "a left click leaves the watch running";
}

TEST_F(InTheTray, TheTimerDrivesTheWatchOfTheGamesWindow) {
    WNDCLASSW game{};
    game.lpfnWndProc = DefWindowProcW;
    game.hInstance = GetModuleHandleW(nullptr);
    game.lpszClassName = L"UT2004UnrealWWindowsViewportWindow";
    RegisterClassW(&game);
    const HWND gameWindow =
        CreateWindowExW(0, game.lpszClassName, L"Unreal Tournament 2004", WS_OVERLAPPED, 0, 0, 64,
                        64, nullptr, nullptr, game.hInstance, nullptr);
    ASSERT_NE(gameWindow, nullptr);
    EXPECT_TRUE(pumpUntil(
        window.handle(), [&] { return window.logic().Watch.GameWasRunning; }, 5s))
        << "no tick saw the game's window";
    DestroyWindow(gameWindow);
    // Disabled is the action: the tick after the game has gone only forgets it.
    EXPECT_TRUE(pumpUntil(
        window.handle(), [&] { return !window.logic().Watch.GameWasRunning; }, 5s));
}

// --- Closing -------------------------------------------------------------------------

class Closing : public ShownWindow {
protected:
    std::string settings() const override { return "disable=1\r\nTimer=40\r\n"; }
};

TEST_F(Closing, TheCloseBoxSendsTheWindowToTheTray) {
    SendMessageW(window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    pump(window.handle());
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    EXPECT_TRUE(window.notifyArea().isIconUp());
    EXPECT_FALSE(window.Terminated());
    EXPECT_FALSE(window.timerRunning()) << "closing with Disabled leaves the timer as it was";
}

TEST_F(Closing, WithAnActionTheFieldsIntervalIsApplied) {
    // A game folder the close's test accepts.
    fs::create_directories(folder.path() / "game" / "System");
    vantrel::test::writeText(folder.path() / "game" / "System" / "UT2004.exe", "");
    view().setText(Edit::EditUtFolder, folder / "game");
    view().setChecked(Check::RadButConvertSreenshots, true);
    PostMessageW(window.handle(), WM_CLOSE, 0, 0);
    pump(window.handle());
    EXPECT_FALSE(IsWindowVisible(window.handle()));
    EXPECT_TRUE(window.timerRunning());
    EXPECT_EQ(window.timerInterval(), 40);
}

TEST_F(Closing, TheEndOfTheSessionEndsTheProgramAsExitDoesAndSavesTheSettings) {
    SendMessageW(window.handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(window.Terminated());
    EXPECT_EQ(window.handle(), nullptr) << "the window was not destroyed";
    const std::string saved = vantrel::test::readText(folder.path() / "vantrel.ini");
    EXPECT_NE(saved.find("Timer=40\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Convertmove=0\r\n"), std::string::npos) << saved;
}

// --- The folder browser --------------------------------------------------------------

// Answers the shell's folder browser once it is up: picks `folder`, or cancels it when
// `folder` is empty, and notes the title it showed.
struct BrowserAnswer {
    std::wstring folder;
    std::string title;
    bool seen = false;
    // Confirms the folder the browser opened at, with none picked.
    bool confirmAsOpened = false;
};
BrowserAnswer* answer = nullptr;

BOOL CALLBACK noteTitle(HWND child, LPARAM) {
    const std::string text = windowText(child);
    if (text.rfind("Select the", 0) == 0) {
        answer->title = text;
    }
    return TRUE;
}

void CALLBACK answerBrowser(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND browser = FindWindowW(L"#32770", nullptr);
    if (browser == nullptr || !IsWindowVisible(browser)) {
        return;
    }
    KillTimer(nullptr, timer);
    answer->seen = true;
    EnumChildWindows(browser, noteTitle, 0);
    if (answer->confirmAsOpened) {
        PostMessageW(browser, WM_COMMAND, IDOK, 0);
        return;
    }
    if (answer->folder.empty()) {
        PostMessageW(browser, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE,
                 reinterpret_cast<LPARAM>(answer->folder.c_str()));
    PostMessageW(browser, WM_COMMAND, IDOK, 0);
}

class FolderBrowser : public ShownWindow {
protected:
    void browse(Component button, BrowserAnswer& given) {
        answer = &given;
        SetTimer(nullptr, 0, 100, answerBrowser);
        SendMessageW(control(button), BM_CLICK, 0, 0);
        answer = nullptr;
    }
};

TEST_F(FolderBrowser, AChosenFolderGoesIntoTheButtonsEditAsTheShellGivesIt) {
    // On the system drive: this Wine's browser cannot reach into the user's profile,
    // where the temporary folder lies.
    const fs::path chosen =
        fs::path(L"C:\\vantrel-browse-" + std::to_wstring(GetCurrentProcessId())) / L"Unreal";
    fs::create_directories(chosen);
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{chosen.parent_path()};

    BrowserAnswer given;
    given.folder = chosen.wstring();
    browse(Component::ButBrowseUtFolder, given);
    ASSERT_TRUE(given.seen) << "no folder browser came up";
    EXPECT_EQ(given.title, "Select the Unreal tournament 2004 Folder");
    EXPECT_EQ(platform::toWide(view().text(Edit::EditUtFolder)), given.folder);
    EXPECT_EQ(view().text(Edit::EditCopyScreenshotsFolder), "");

    // A drive's root keeps its backslash.
    given = {};
    given.folder = L"C:\\";
    browse(Component::ButBrowseScreenshotsFolderLocation, given);
    EXPECT_EQ(given.title, "Select the folder to save screenshots");
    EXPECT_EQ(view().text(Edit::EditCopyScreenshotsFolder), "C:\\");
}

TEST_F(FolderBrowser, CancellingKeepsTheEditsText) {
    view().setText(Edit::EditCopyScreenshotsFolder, "C:\\Shots");
    BrowserAnswer given;
    browse(Component::ButBrowseScreenshotsFolderLocation, given);
    ASSERT_TRUE(given.seen) << "no folder browser came up";
    EXPECT_EQ(given.title, "Select the folder to save screenshots");
    EXPECT_EQ(view().text(Edit::EditCopyScreenshotsFolder), "C:\\Shots");
}

TEST_F(FolderBrowser, OpensAtTheFolderAlreadyChosen) {
    const fs::path held =
        fs::path(L"C:\\vantrel-start-" + std::to_wstring(GetCurrentProcessId())) / L"Sch\u00fcsse";
    fs::create_directories(held);
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{held.parent_path()};
    view().setText(Edit::EditCopyScreenshotsFolder, vantrel::test::utf8(held));

    BrowserAnswer given;
    given.confirmAsOpened = true;
    browse(Component::ButBrowseScreenshotsFolderLocation, given);
    ASSERT_TRUE(given.seen) << "no folder browser came up";
    // Confirmed as it opened, the browser gives the folder it had selected.
    EXPECT_EQ(platform::toWide(view().text(Edit::EditCopyScreenshotsFolder)), held.wstring());
}

// --- DPI -----------------------------------------------------------------------------

TEST_F(ShownWindow, MovedToAMonitorAt150PercentItScalesEveryPlaceAndTheFont) {
    // The system suggests a place on the new monitor where the larger window fits: here
    // the top left of the work area, clear of the panel at the bottom, which a window
    // manager would otherwise keep the window from covering.
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT suggested{area.left, area.top, area.left + 600, area.top + 820};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.dpi(), 144U);

    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, 567);
    EXPECT_EQ(client.bottom, 776);
    const RECT box = placeOf(control(Component::GroupBox1));
    EXPECT_EQ(box.top, 420);
    EXPECT_EQ(box.right - box.left, 566);
    const RECT button = placeOf(control(Component::ButBrowseUtFolder));
    EXPECT_EQ(button.left, 504);
    EXPECT_EQ(button.top, 60);

    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(
                   SendMessageW(control(Component::ButBrowseUtFolder), WM_GETFONT, 0, 0)),
               sizeof font, &font);
    EXPECT_EQ(font.lfHeight, -16);
}

} // namespace
} // namespace vantrel::window::win32::test
