// SPDX-License-Identifier: MIT
// The note after a run as a balloon on the tray icon, and Ctrl+Q, on a desktop of the
// test's own under Wine.

#include "shown_window.h"

#include "platform/text_win32.h"
#include "window/tray_icon_data.h"
#include "window/win32/notify_area.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cwchar>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::win32::test {
namespace {

constexpr char kDone[] = "12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB";

// Builds the icon record the window holds, with its message, icon and tip flags, as the input for
// balloonRecord.
NotifyIconData trayRecord(HWND window) {
    NotifyIconData data;
    data.cbSize = kNotifyIconDataSize;
    data.hWnd = window;
    data.uID = kTrayIconId;
    data.uFlags = kNifMessage | kNifIcon | kNifTip;
    data.uCallbackMessage = kTrayCallbackMessage;
    setTip(data, "Vantrel");
    return data;
}

// --- The balloon's record ------------------------------------------------------------

TEST(BalloonRecord, ChangesOnlyTheNoteOfTheWindowsIcon) {
    // The handle is never used as a window here; the test only checks that it is carried into the
    // record.
    const auto window = reinterpret_cast<HWND>(0x1234);
    const NOTIFYICONDATAW record = balloonRecord(trayRecord(window), "Vantrel", kDone);
    // The record has the V2 size, and its flags hold NIF_INFO alone even though the input had
    // message, icon and tip flags, so an update changes only the note.
    EXPECT_EQ(record.cbSize, NOTIFYICONDATAW_V2_SIZE);
    EXPECT_EQ(record.hWnd, window);
    EXPECT_EQ(record.uID, kTrayIconId);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(record.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_STREQ(record.szInfoTitle, L"Vantrel");
    EXPECT_STREQ(record.szInfo, L"12 screenshots converted to JPEG: 71.4 MB \u2192 6.2 MB");
    EXPECT_EQ(record.hIcon, nullptr) << "the icon is left as it is";
}

// A title and a text, with the lengths in UTF-16 units that are expected after the cut.
struct CutCase {
    const char* name;
    std::string title;
    std::string text;
    std::size_t titleLength;
    std::size_t textLength;
};

class BalloonCut : public testing::TestWithParam<CutCase> {};

TEST_P(BalloonCut, TextsAreCutToTheirFieldsWithTheirNul) {
    const CutCase& c = GetParam();
    const NOTIFYICONDATAW record = balloonRecord(trayRecord(nullptr), c.title, c.text);
    // The title field holds 64 wide characters and the text field 256, each ending in a nul, so 63
    // and 255 are the most that fit.
    EXPECT_EQ(std::wcslen(record.szInfoTitle), c.titleLength);
    EXPECT_EQ(std::wcslen(record.szInfo), c.textLength);
}

// U+1F4F7, a camera, is one character of two UTF-16 units: a cut never splits it.
const std::string kCamera = "\xf0\x9f\x93\xb7";

// In the last case, 254 x's plus the camera's two units make 256, one over 255. Cutting at 255
// would split the pair, so the pair is dropped whole and 254 units remain.
INSTANTIATE_TEST_SUITE_P(
    Lengths, BalloonCut,
    testing::Values(CutCase{"ShortTextsWhole", "Vantrel", "done", 7, 4},
                    CutCase{"LongTitleCutTo63", std::string(80, 't'), "x", 63, 1},
                    CutCase{"LongTextCutTo255", "t", std::string(300, 'x'), 1, 255},
                    CutCase{"PairAtTheCutGoesWhole", "t", std::string(254, 'x') + kCamera, 1, 254}),
    [](const auto& row) { return std::string(row.param.name); });

// --- The note on the desktop -----------------------------------------------------------

// A minimised start: the icon is up in the desktop's notification area.
class NoteInTheTray : public testing::Test {
protected:
    void SetUp() override {
        // The ini turns off the first run, starts minimised and adds the subclass's notify line.
        // FormCreate then puts the icon up, which the assertion checks before any test runs.
        vantrel::test::writeText(folder.path() / "vantrel.ini",
                                 "[Settings]\r\nfirstrun=0\r\nMinimized=1\r\n" + notifyLine());
        window.setExecutablePath(folder / "vantrel.exe");
        window.setAddressOpener([this](const std::string& address, int show) {
            opened.push_back(address);
            showCommands.push_back(show);
        });
        // The record goes to the shell as ever; the test keeps a copy.
        window.notifyArea().setBalloonCall([this](const NOTIFYICONDATAW& record) {
            balloons.push_back(record);
            // Shell_NotifyIconW takes a non-const pointer, so a copy is passed and the kept record
            // stays as it was built.
            NOTIFYICONDATAW sent = record;
            return Shell_NotifyIconW(NIM_MODIFY, &sent) != FALSE;
        });
        window.logic().FormCreate();
        pump(window.handle());
        ASSERT_TRUE(window.notifyArea().isIconUp());
    }

    // An extra settings line, empty here; Silenced overrides it.
    virtual std::string notifyLine() const { return ""; }

    // Asks the logic for the note after a run, along with the folder that a click on the note
    // should open.
    void note() { window.logic().showRunNote(kDone, shots); }

    vantrel::test::TempDir folder;
    OptionsWindowWin32 window;
    const std::string shots = "C:\\Games\\UT2004\\ScreenShots";
    std::vector<NOTIFYICONDATAW> balloons;
    std::vector<std::string> opened;
    std::vector<int> showCommands;
};

// A shown balloon of this process's icon: Wine draws it as a tool tip window.
std::optional<HWND> shownBalloon() {
    // A local struct is passed through the LPARAM so the callback, which captures nothing, can
    // hand back what it finds.
    struct Search {
        std::optional<HWND> found;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (IsWindowVisible(window) && std::wcscmp(name, L"tooltips_class32") == 0 &&
                (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0) {
                reinterpret_cast<Search*>(data)->found = window;
                // Returning FALSE stops the enumeration at the first visible balloon tool tip.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(NoteInTheTray, TheNoteIsABalloonOnTheIconAndItsClickOpensTheFolder) {
    note();
    ASSERT_EQ(balloons.size(), 1U);
    const NOTIFYICONDATAW& record = balloons.front();
    EXPECT_EQ(record.hWnd, window.handle());
    EXPECT_EQ(record.uID, kTrayIconId);
    EXPECT_EQ(record.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_STREQ(record.szInfoTitle, L"Vantrel");
    EXPECT_EQ(platform::fromWide(record.szInfo), kDone);

    // Wine draws the note beside the icon.
    std::optional<HWND> balloon;
    // pumpUntil keeps the window's messages flowing until the balloon appears or it gives up; the
    // assignment inside the predicate keeps the handle.
    EXPECT_TRUE(pumpUntil(window.handle(), [&] { return (balloon = shownBalloon()).has_value(); }))
        << "no balloon on the screen";
    EXPECT_TRUE(opened.empty());

    // The shell tells the icon's window of a click on the note (Wine's balloon only goes
    // away when clicked, so the test sends what Windows sends).
    SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, NIN_BALLOONUSERCLICK);
    // A click on the note opens the shots folder with SW_SHOWNORMAL, while the window stays hidden
    // and the icon stays up.
    EXPECT_EQ(opened, std::vector<std::string>{shots});
    EXPECT_EQ(showCommands, std::vector<int>{SW_SHOWNORMAL});
    EXPECT_TRUE(window.notifyArea().isIconUp()) << "a click on the note left the tray";
    EXPECT_FALSE(IsWindowVisible(window.handle()));
}

TEST_F(NoteInTheTray, AClickOnTheIconItselfIsNoClickOnTheNote) {
    note();
    // WM_LBUTTONUP is a click on the icon, not NIN_BALLOONUSERCLICK, so it shows the window and
    // opens nothing.
    SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(IsWindowVisible(window.handle())) << "a left click shows the window";
}

TEST_F(NoteInTheTray, WithTheWindowShownInsteadThereIsNoBalloon) {
    // Showing the window takes the icon down, as the assertions after it check, so the note has no
    // icon to go on.
    SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, WM_LBUTTONUP);
    ASSERT_TRUE(IsWindowVisible(window.handle()));
    ASSERT_FALSE(window.notifyArea().isIconUp());
    note();
    EXPECT_TRUE(balloons.empty());
    // Nor does a view asked directly put a balloon on an icon that is not up.
    static_cast<OptionsWindowView&>(window).showNote("Vantrel", kDone, shots);
    EXPECT_TRUE(balloons.empty());
    // With no balloon up, a click message for the note opens nothing.
    SendMessageW(window.handle(), kTrayCallbackMessage, kTrayIconId, NIN_BALLOONUSERCLICK);
    EXPECT_TRUE(opened.empty());
}

class Silenced : public NoteInTheTray {
protected:
    // Adds Notify=0 to the ini.
    std::string notifyLine() const override { return "Notify=0\r\n"; }
};

TEST_F(Silenced, NotifyZeroPutsNoBalloonUp) {
    note();
    EXPECT_TRUE(balloons.empty());
    // The pump gives a balloon, if there were one, the chance to appear before the search.
    pump(window.handle());
    EXPECT_FALSE(shownBalloon().has_value());
}

// --- Ctrl+Q --------------------------------------------------------------------------

// Presses the keys through the system's input, as a person does.
void pressKeys(const std::vector<WORD>& keys) {
    // All keys are pressed in order, then released in reverse. For Ctrl+Q that is Ctrl down, Q
    // down, Q up, Ctrl up, sent in one SendInput call so no other input comes in between.
    std::vector<INPUT> strokes;
    for (const WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        strokes.push_back(down);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        strokes.push_back(up);
    }
    SendInput(static_cast<UINT>(strokes.size()), strokes.data(), sizeof(INPUT));
}

struct KeyCase {
    const char* name;
    std::optional<Component> focus; // none: the window itself
    std::vector<WORD> keys;
    // Whether the keys should end the program.
    bool ends;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class CtrlQ : public ShownWindow, public testing::WithParamInterface<KeyCase> {
protected:
    // Timer=250 is overwritten by the test's 1234, so a saved file that holds 1234 shows that the
    // save happened.
    std::string settings() const override { return "disable=1\r\nTimer=250\r\n"; }
};

TEST_P(CtrlQ, EndsTheProgramAsExitDoesAndTheSettingsAreSaved) {
    const KeyCase& c = GetParam();
    view().setSpinEditValue(1234);
    // The window has to be in the foreground, with the focus set, for the keys from SendInput to
    // reach it.
    SetForegroundWindow(window.handle());
    SetFocus(c.focus ? control(*c.focus) : window.handle());
    pump(window.handle());

    pressKeys(c.keys);
    const bool ended = pumpUntil(
        window.handle(), [&] { return window.Terminated(); }, 3s);

    EXPECT_EQ(ended, c.ends);
    if (!c.ends) {
        EXPECT_TRUE(IsWindowVisible(window.handle()));
        return;
    }
    // The entry ends the window once the loop has ended.
    window.destroyForm();
    // The file is read only after destroyForm, and the test expects the settings to be written by
    // then.
    const std::string saved = vantrel::test::readText(folder.path() / "vantrel.ini");
    EXPECT_NE(saved.find("Timer=1234\r\n"), std::string::npos) << saved;
    // Notify=1 is expected even though the fixture's settings hold no Notify line.
    EXPECT_NE(saved.find("Notify=1\r\n"), std::string::npos) << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CtrlQ,
    testing::Values(
        KeyCase{"OnTheWindow", std::nullopt, {VK_CONTROL, 'Q'}, true},
        KeyCase{"InTheIntervalsField", Component::SpinEditTimerInterVal, {VK_CONTROL, 'Q'}, true},
        KeyCase{"OnARadioButton", Component::RadButDisabled, {VK_CONTROL, 'Q'}, true},
        KeyCase{"OnABrowseButton", Component::ButBrowseUtFolder, {VK_CONTROL, 'Q'}, true},
        KeyCase{"QAloneIsOnlyAKey", Component::ButBrowseUtFolder, {'Q'}, false}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace vantrel::window::win32::test
