// SPDX-License-Identifier: MIT
// The tray icon's record and notifications, the tray menu, and the watch cycle as the
// window's timer drives it, on a scripted view with real game folders.

#include "platform/game_process.h"
#include "scripted_view.h"

#include "window/build_config.h"
#include "window/options_window.h"
#include "window/tray_icon_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::test {
namespace {

using Calls = std::vector<std::string>;

// gtest uses the returned name as the case's suffix.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// A minimised start watching with Convert: the icon up, the timer on.
class InTheTray : public testing::Test {
protected:
    void SetUp() override {
        desk.writeSettings("Minimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\n"
                           "UT 2004 Folder=" +
                           desk.game + "\r\n");
        // Set before FormCreate, so the settings file is looked for beside this path.
        view.executable = desk.executable;
        form.FormCreate();
        // Clears what FormCreate recorded, so each test sees only its own calls.
        view.calls.clear();
    }

    // Declared before form, so both exist before form takes its reference to view and outlive it
    // on teardown.
    Desk desk;
    ScriptedView view;
    TFrmVantrel form{view};
};

// --- WMTrayIcon ---------------------------------------------------------------------

struct NotificationCase {
    const char* name;
    // The mouse message that WMTrayIcon receives for the tray icon.
    std::uint32_t mouseMessage;
    Calls calls;
};

void PrintTo(const NotificationCase& c, std::ostream* out) {
    *out << c.name;
}

class Notification : public InTheTray, public testing::WithParamInterface<NotificationCase> {};

TEST_P(Notification, AnswersOnlyTheLeftReleaseAndTheRightPress) {
    const NotificationCase& c = GetParam();
    form.WMTrayIcon(kTrayIconId, c.mouseMessage);

    EXPECT_EQ(view.calls, c.calls);
    // No notification touches the timer.
    EXPECT_TRUE(view.timerOn);
}

// Only the left release and the right press produce calls. Every other message, whether given as a
// constant or a literal, must leave calls empty.
INSTANTIATE_TEST_SUITE_P(Messages, Notification,
                         testing::Values(
                             // The icon goes before the window shows; the watch goes on.
                             NotificationCase{"LeftButtonReleasedRemovesTheIconThenShowsTheWindow",
                                              kWmLButtonUp,
                                              {"tray delete", "show window"}},
                             NotificationCase{
                                 "RightButtonPressedPopsTheMenuUp", kWmRButtonDown, {"popup menu"}},
                             NotificationCase{"LeftButtonPressedDoesNothing", 0x201, {}},
                             NotificationCase{"DoubleClickDoesNothing", kWmLButtonDblClk, {}},
                             NotificationCase{"RightButtonReleasedDoesNothing", 0x205, {}},
                             NotificationCase{"MouseMoveDoesNothing", kWmMouseMove, {}},
                             NotificationCase{"MiddleButtonDoesNothing", kWmMButtonUp, {}}),
                         caseName<NotificationCase>);

// --- The tray menu ------------------------------------------------------------------

struct MenuCase {
    const char* name;
    // A member function of the form with no arguments, called on the fixture's form.
    void (TFrmVantrel::*handler)();
    Calls calls;
};

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.name;
}

class Menu : public InTheTray, public testing::WithParamInterface<MenuCase> {};

TEST_P(Menu, TakesItsStepsInOrder) {
    const MenuCase& c = GetParam();
    (form.*c.handler)();
    EXPECT_EQ(view.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Items, Menu,
    testing::Values(
        // Unlike a left click, the menu's way stops the watch while the window is open.
        MenuCase{"ShowOptionsShowsThenStopsTheTimerThenRemovesTheIcon",
                 &TFrmVantrel::ShowOptions1Click,
                 {"show window", "timer off", "tray delete"}},
        MenuCase{"VisitOrliskOpensTheMakersAddressOnly",
                 &TFrmVantrel::VisitOrlisk1Click,
                 {std::string("open ") + kWebAddress}},
        // The timer ends with the window.
        MenuCase{
            "ExitRemovesTheIconThenEnds", &TFrmVantrel::Exit1Click, {"tray delete", "terminate"}}),
    caseName<MenuCase>);

// --- The record's tip ---------------------------------------------------------------

struct TipCase {
    const char* name;
    // Written first, so a longer earlier tip leaves bytes for the second setTip to clear.
    std::string previous;
    std::string tip;
    std::string stored;
};

void PrintTo(const TipCase& c, std::ostream* out) {
    *out << c.name;
}

class Tip : public testing::TestWithParam<TipCase> {};

TEST_P(Tip, FillsTheWholeBlock) {
    const TipCase& c = GetParam();
    NotifyIconData data;
    setTip(data, c.previous);
    setTip(data, c.tip);

    EXPECT_EQ(tipOf(data), c.stored);
    // Every byte from the end of the stored text to the end of the block must be NUL. Example:
    // "Converting Screenshots" (22 bytes) then "Vantrel" (7) requires bytes 7 onward to be zero.
    EXPECT_TRUE(std::all_of(data.szTip.begin() + static_cast<std::ptrdiff_t>(c.stored.size()),
                            data.szTip.end(), [](char ch) { return ch == '\0'; }));
}

// 63 characters are the most kept: 80 come back as 63, and the empty tip zeroes the whole block.
INSTANTIATE_TEST_SUITE_P(Texts, Tip,
                         testing::Values(TipCase{"ShorterTipLeavesNoTailOfTheLongerOne",
                                                 "Converting Screenshots", "Vantrel", "Vantrel"},
                                         TipCase{"SixtyThreeCharactersFitWithTheirNul", "",
                                                 std::string(63, 'x'), std::string(63, 'x')},
                                         TipCase{"LongerTipIsCutToSixtyThree", "",
                                                 std::string(80, 'y'), std::string(63, 'y')},
                                         TipCase{"EmptyTip", "Vantrel", "", ""}),
                         caseName<TipCase>);

// --- The watch cycle on the window's timer ------------------------------------------

// A 2 x 2 bottom-up 24-bit BMP file with padded rows.
std::string tinyBitmap() {
    std::string file = "BM";
    // Writes least significant byte first, the little-endian order that BMP headers use.
    const auto put32 = [&file](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    const auto put16 = [&file](std::uint16_t value) {
        file.push_back(static_cast<char>(value & 0xFF));
        file.push_back(static_cast<char>(value >> 8));
    };
    // Each row holds 2 pixels of 3 bytes, which is 6 bytes, padded to the next multiple of 4,
    // which is 8.
    const std::uint32_t rowBytes = 8;
    // File size: the 14-byte file header plus the 40-byte info header make 54, and two 8-byte rows
    // add 16, giving 70.
    put32(54 + 2 * rowBytes);
    put32(0);
    // Pixel data starts right after the two headers.
    put32(54);
    put32(40);
    // A positive height means rows are stored bottom-up.
    put32(2);
    put32(2);
    put16(1);
    put16(24);
    // No compression; the image size that follows is two rows of 8 bytes.
    put32(0);
    put32(2 * rowBytes);
    put32(2835);
    put32(2835);
    // No palette entries are used or required.
    put32(0);
    put32(0);
    for (int row = 0; row < 2; ++row) {
        // The length is given explicitly because the literal contains NUL bytes, which would
        // otherwise cut the string short.
        file += std::string("\x10\x80\xF0\xF0\x80\x10\0\0", rowBytes);
    }
    return file;
}

// A single tick that sees the game must only set the flag, with no tray, timer or dialog call.
TEST_F(InTheTray, GameSeenRunningOnlySetsTheFlag) {
    view.gameWindows = {true};
    form.TimerTimer();
    EXPECT_TRUE(form.Watch.GameWasRunning);
    EXPECT_TRUE(view.calls.empty());
}

TEST_F(InTheTray, RunAtTheGamesExitChangesTheIconInPlaceAndBack) {
    const std::filesystem::path shots = desk.temp.path() / "UT2004" / "ScreenShots";
    vantrel::test::writeText(shots / "Shot00001.bmp", tinyBitmap());
    // Game present and then gone: the second tick is the game's exit, which starts the run.
    view.gameWindows = {true, false};

    form.TimerTimer();
    form.TimerTimer();

    ASSERT_EQ(view.calls.size(), 3U);
    EXPECT_EQ(view.calls[0], "tray modify Converting: Converting Screenshots");
    EXPECT_EQ(view.calls[1], "tray modify Enabled: Vantrel");
    // Then the note of what was done, which opens the screenshots' folder.
    EXPECT_EQ(view.calls[2].rfind("note Vantrel: 1 screenshot converted to JPEG: ", 0), 0U);
    // The folder the note opens is the text after the last " -> ". It is compared by equivalence
    // because its spelling may differ from the fixture's path.
    const std::string opens = view.calls[2].substr(view.calls[2].rfind(" -> ") + 4);
    EXPECT_TRUE(std::filesystem::equivalent(opens, shots)) << view.calls[2];
    EXPECT_EQ(view.shownIcon, watch::TrayIcon::Enabled);
    EXPECT_EQ(tipOf(form.TrayIconData), "Vantrel");
    EXPECT_TRUE(std::filesystem::exists(shots / "Shot00001.jpg"));
    EXPECT_FALSE(std::filesystem::exists(shots / "Shot00001.bmp"));
    EXPECT_FALSE(form.Watch.GameWasRunning);
}

// Where processes can be seen, the game folder's executables are looked for
// among them whenever no game window is found, and the game's process alone
// owes a run when it ends.
TEST_F(InTheTray, GameProcessAloneIsWatchedAsItsWindowIs) {
    const std::filesystem::path shots = desk.temp.path() / "UT2004" / "ScreenShots";
    vantrel::test::writeText(shots / "Shot00001.bmp", tinyBitmap());
    // No window at either look, so only the process answers decide whether the game runs.
    view.gameWindows = {false, false};
    view.gameProcesses = {true, false};

    form.TimerTimer();
    EXPECT_EQ(form.Watch.GameWasRunning, platform::GameProcessFinder::worksHere());
    form.TimerTimer();

    // Where processes cannot be seen, the view is never asked and the bitmap stays unconverted.
    if (!platform::GameProcessFinder::worksHere()) {
        EXPECT_TRUE(view.processLooks.empty());
        EXPECT_TRUE(std::filesystem::exists(shots / "Shot00001.bmp"));
        return;
    }
    // One look per tick, and the first look names only the game folder's executable.
    ASSERT_EQ(view.processLooks.size(), 2u);
    ASSERT_EQ(view.processLooks[0].size(), 1u);
    EXPECT_TRUE(std::filesystem::equivalent(view.processLooks[0][0],
                                            desk.temp.path() / "UT2004" / "System" / "UT2004.exe"));
    EXPECT_TRUE(std::filesystem::exists(shots / "Shot00001.jpg"));
    EXPECT_FALSE(form.Watch.GameWasRunning);
}

TEST_F(InTheTray, RunAfterALeftClickFindsNoIconAndBringsNoneBack) {
    vantrel::test::writeText(desk.temp.path() / "UT2004" / "ScreenShots" / "a.bmp", tinyBitmap());
    // The left click deletes the icon and shows the window. The later run's Modify then finds no
    // icon, and no Add brings it back.
    form.WMTrayIcon(kTrayIconId, kWmLButtonUp);
    view.gameWindows = {true, false};

    form.TimerTimer();
    form.TimerTimer();

    EXPECT_FALSE(view.shownIcon.has_value());
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(std::count_if(view.calls.begin(), view.calls.end(),
                            [](const std::string& call) { return call.rfind("tray add", 0) == 0; }),
              0);
}

// The texts users see, as they read them.
constexpr char kConvertFailure[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough "
    "Disk Space or that file isn't in use!";
constexpr char kMoveFailure[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for "
    "diskspace and see if file isn't in use!";
constexpr char kGameFolderGone[] =
    "The UT2004 folder isn't valid anymore!\rPlease respecify a valid UT2004 directory!";
constexpr char kCopyFolderGone[] = "The Copy Screenshots to folder isn't valid anymore!\rPlease "
                                   "respecify a valid Copy To Screenshot directory!";

struct RunFailureCase {
    const char* name;
    settings::ProcessingAction action;
    const char* busyTip;
    const char* warning;
};

void PrintTo(const RunFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class RunFailure : public InTheTray, public testing::WithParamInterface<RunFailureCase> {};

TEST_P(RunFailure, RestoresTheIconBeforeTheWarningAndKeepsWatching) {
    const RunFailureCase& c = GetParam();
    view.select(c.action);
    // An existing copy folder, so the failure comes from bad.bmp and not from a missing folder.
    view.edits[Edit::EditCopyScreenshotsFolder] = desk.copyTo;
    // A folder named as a screenshot: it can be neither read nor copied, and
    // stays where it is.
    const std::filesystem::path shots = desk.temp.path() / "UT2004" / "ScreenShots";
    std::filesystem::create_directory(shots / "bad.bmp");
    view.gameWindows = {true, false};

    form.TimerTimer();
    form.TimerTimer();

    // The icon is back to Enabled before the warning box, and no call stops the timer.
    EXPECT_EQ(view.calls, (Calls{std::string("tray modify Converting: ") + c.busyTip,
                                 "tray modify Enabled: Vantrel", "box Warning"}));
    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_EQ(view.boxes[0].caption, "Warning");
    // The warning is followed by the list of files left unprocessed, each with its reason.
    EXPECT_EQ(view.boxes[0].text, std::string(c.warning) +
                                      "\r\rLeft as they are:\rbad.bmp: could not be read: "
                                      "not a regular file");
    // OK and the information icon.
    EXPECT_EQ(view.boxes[0].flags, 0x40U);
    EXPECT_TRUE(view.timerOn);
    EXPECT_EQ(view.shownIcon, watch::TrayIcon::Enabled);
    EXPECT_TRUE(std::filesystem::exists(shots / "bad.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RunFailure,
    testing::Values(RunFailureCase{"Convert", settings::ProcessingAction::Convert,
                                   "Converting Screenshots", kConvertFailure},
                    RunFailureCase{"ConvertMove", settings::ProcessingAction::ConvertMove,
                                   "Converting Screenshots", kConvertFailure},
                    RunFailureCase{"Move", settings::ProcessingAction::Move, "Moving Screenshots",
                                   kMoveFailure}),
    caseName<RunFailureCase>);

TEST_F(InTheTray, GameFolderGoneAtTheGamesExitStopsAndShowsTheWindow) {
    // A path inside the temporary folder that is never created.
    view.edits[Edit::EditUtFolder] = desk.temp / "gone";
    view.gameWindows = {true, false};

    form.TimerTimer();
    form.TimerTimer();

    // The watch stops and the icon goes before the window shows, and only then does the warning
    // appear.
    EXPECT_EQ(view.calls, (Calls{"timer off", "tray delete", "show window", "box Warning"}));
    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_EQ(view.boxes[0].caption, "Warning");
    EXPECT_EQ(view.boxes[0].text, kGameFolderGone);
    EXPECT_EQ(view.boxes[0].flags, 0x40U);
    EXPECT_FALSE(view.timerOn);
    EXPECT_FALSE(view.shownIcon.has_value());
    EXPECT_FALSE(form.Watch.GameWasRunning);
}

// Move needs the copy folder, so a missing one stops the watch just as a missing game folder does.
TEST_F(InTheTray, CopyFolderGoneAtTheGamesExitForMove) {
    view.select(settings::ProcessingAction::Move);
    view.edits[Edit::EditCopyScreenshotsFolder] = desk.temp / "gone";
    view.gameWindows = {true, false};

    form.TimerTimer();
    form.TimerTimer();

    ASSERT_EQ(view.boxes.size(), 1U);
    EXPECT_EQ(view.boxes[0].caption, "Warning");
    EXPECT_EQ(view.boxes[0].text, kCopyFolderGone);
    EXPECT_EQ(view.boxes[0].flags, 0x40U);
    EXPECT_FALSE(view.timerOn);
}

} // namespace
} // namespace vantrel::window::test
