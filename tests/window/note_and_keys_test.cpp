// SPDX-License-Identifier: MIT
// The note after a run, the log's place and the window's keys, on a scripted view.

#include "scripted_view.h"

#include "window/options_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::test {
namespace {

using Calls = std::vector<std::string>;

// Uses each row's name as its gtest test name, so names within a suite must be unique.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// The summary passed to showRunNote. The expected note is built from this same constant.
constexpr char kDone[] = "12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB";

struct NoteCase {
    const char* name;
    std::string settings; // lines of the settings file's [Settings] section
    bool tray;            // whether the desktop has a notification area
    // What the user did after the start, if anything.
    std::function<void(TFrmVantrel&)> then;
    // The calls expected from showRunNote alone; empty means no note went out.
    Calls calls;
};

void PrintTo(const NoteCase& c, std::ostream* out) {
    *out << c.name;
}

class RunNote : public testing::TestWithParam<NoteCase> {};

TEST_P(RunNote, GoesOutOnlyWhenOnAndTheWindowIsNotOnTheScreen) {
    const NoteCase& c = GetParam();
    Desk desk;
    // firstrun=0 is appended to every row so no first-run box adds to the recorded calls.
    desk.writeSettings(c.settings + "firstrun=0\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    view.tray = c.tray;
    TFrmVantrel form(view);
    form.FormCreate();
    if (c.then) {
        c.then(form);
    }
    // Only calls made by showRunNote are compared.
    view.calls.clear();

    form.showRunNote(kDone, "/games/UT2004/ScreenShots");

    EXPECT_EQ(view.calls, c.calls);
}

// The note is the prefixed summary, followed by " -> " and the folder.
const Calls kNote = {std::string("note Vantrel: ") + kDone + " -> /games/UT2004/ScreenShots"};

// A note goes out when Notify is not 0, and a missing key counts as on. The window must also be in
// the tray or minimized without a tray. No note goes out while the window is shown, whether at
// start or from the icon. Notes resume once a close returns the window to the tray.
INSTANTIATE_TEST_SUITE_P(
    States, RunNote,
    testing::Values(
        NoteCase{"InTheTray", "Minimized=1\r\nNotify=1\r\n", true, nullptr, kNote},
        NoteCase{"OnWhenTheKeyIsMissing", "Minimized=1\r\n", true, nullptr, kNote},
        NoteCase{"NotifyZeroSilencesIt", "Minimized=1\r\nNotify=0\r\n", true, nullptr, {}},
        NoteCase{"WindowShownAtTheStart", "Minimized=0\r\n", true, nullptr, {}},
        // The watch goes on with the window open after a left click on the icon.
        NoteCase{"WindowShownFromTheIcon",
                 "Minimized=1\r\n",
                 true,
                 [](TFrmVantrel& form) { form.WMTrayIcon(kTrayIconId, kWmLButtonUp); },
                 {}},
        NoteCase{"BackInTheTrayAfterClosingTheWindow", "Minimized=1\r\ndisable=1\r\n", true,
                 [](TFrmVantrel& form) {
                     form.WMTrayIcon(kTrayIconId, kWmLButtonUp);
                     TCloseAction action = TCloseAction::caHide;
                     form.FormClose(action);
                 },
                 kNote},
        // Minimised into the taskbar, the note still tells what happened.
        NoteCase{"NoTrayWindowMinimised", "Minimized=1\r\n", false, nullptr, kNote},
        NoteCase{"NoTrayAndSilenced", "Minimized=1\r\nNotify=0\r\n", false, nullptr, {}}),
    caseName<NoteCase>);

TEST(LogFile, SitsBesideTheSettingsFile) {
    Desk desk;
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    EXPECT_EQ(form.settingsFilePath(), desk.settingsFile.string());
    // The log file is vantrel.log in the folder that holds the settings file.
    EXPECT_EQ(form.logFilePath(), (desk.temp.path() / "vantrel.log").string());
}

struct KeyCase {
    const char* name;
    // Key code: only the upper-case 'Q' with Ctrl is handled, and the row with 'q' shows the
    // lower-case code is not.
    std::uint32_t key;
    bool ctrl;
    bool handled;
    Calls calls;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class ShortCut : public testing::TestWithParam<KeyCase> {};

TEST_P(ShortCut, CtrlQEndsTheProgramAsExitDoes) {
    const KeyCase& c = GetParam();
    ScriptedView view;
    TFrmVantrel form(view);
    // Starts opposite to the expected value, so the check shows FormShortCut wrote handled.
    bool handled = !c.handled;
    form.FormShortCut(c.key, c.ctrl, handled);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(view.calls, c.calls);
    EXPECT_EQ(view.terminated, c.handled);
}

// Only Ctrl with 'Q' is handled. It deletes the tray icon, then terminates, with no other call
// recorded.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortCut,
    testing::Values(KeyCase{"CtrlQ", 'Q', true, true, {"tray delete", "terminate"}},
                    KeyCase{"QAlone", 'Q', false, false, {}},
                    KeyCase{"CtrlW", 'W', true, false, {}},
                    KeyCase{"CtrlWithTheLowerCaseCode", 'q', true, false, {}},
                    KeyCase{"Escape", 0x1B, false, false, {}}),
    caseName<KeyCase>);

// The end that Ctrl+Q asks for saves the settings as the one of Exit does.
TEST(ShortCut, CtrlQThenTheEndOfTheLoopSavesTheSettings) {
    Desk desk;
    desk.writeSettings("Minimized=0\r\nTimer=700\r\nNotify=0\r\nfirstrun=0\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    form.FormCreate();
    // The spin value changed after the start, rather than the 700 read from the file, must be what
    // FormDestroy saves.
    view.spinValue = 1200;
    bool handled = false;
    form.FormShortCut('Q', true, handled);
    ASSERT_TRUE(view.terminated);
    form.FormDestroy();
    EXPECT_EQ(desk.savedValue("Timer"), "1200");
    // Notify=0 read at the start is written back unchanged.
    EXPECT_EQ(desk.savedValue("Notify"), "0");
}

} // namespace
} // namespace vantrel::window::test
