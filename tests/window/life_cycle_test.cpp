// SPDX-License-Identifier: MIT
// FormCreate, FormClose and FormDestroy on a scripted view, with real game folders and
// settings files in a temporary folder.

#include "scripted_view.h"

#include "settings/settings.h"
#include "window/options_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::window::test {
namespace {

using settings::ProcessingAction;
using Calls = std::vector<std::string>;

// The notice FormCreate shows on a first run. Lines are separated by a bare carriage return, and
// the whole string is compared exactly.
constexpr char kFirstRunText[] =
    "This is the first time you run the program\rPlease take the time to fill in the options!";
// FormClose asks this when the game-folder field fails its test. A yes keeps the window open, and
// any other reply ends the program.
constexpr char kUtFolderQuestion[] =
    "The UT2004 folder is not valid!\rDo you want to Specify a valid UT2004 directory?\rAnswer "
    "Yes to respecify, answer no to quit the program";
// Asked instead when the game folder passes but the selected action moves screenshots and the copy
// folder fails.
constexpr char kCopyFolderQuestion[] =
    "The screenshots folder does not exist!\rDo you want to Specify a valid screenshot "
    "directory?\rAnswer Yes to respecify, answer no to quit the program";

// Uses a case's name as the gtest test name. Each parameterized suite in this file shares it.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// --- FormCreate ---------------------------------------------------------------------

struct CreateCase {
    const char* name;
    std::optional<std::string> settings; // the [Settings] lines; none: no file
    // Whether the view reports a notification area. Without one, a minimized start also minimizes
    // the window.
    bool tray;
    // The exact sequence of view calls recorded during FormCreate, in order.
    Calls calls;
    bool visible;
    bool minimized;
    // The icon the view shows afterwards; nullopt means no icon was added.
    std::optional<watch::TrayIcon> icon;
    // Whether the watch timer runs after FormCreate. In these rows only a minimized start turns it
    // on.
    bool timerOn;
};

void PrintTo(const CreateCase& c, std::ostream* out) {
    *out << c.name;
}

class Create : public testing::TestWithParam<CreateCase> {};

TEST_P(Create, GoesToTheTrayOrShowsTheWindowThenGreetsAFirstRun) {
    const CreateCase& c = GetParam();
    Desk desk;
    if (c.settings) {
        desk.writeSettings(*c.settings);
    }
    ScriptedView view;
    view.executable = desk.executable;
    view.tray = c.tray;
    TFrmVantrel form(view);
    // Set before FormCreate so the check below shows that FormCreate resets it.
    form.Watch.GameWasRunning = true;

    form.FormCreate();

    EXPECT_EQ(view.calls, c.calls);
    EXPECT_EQ(view.visible, c.visible);
    EXPECT_EQ(view.minimized, c.minimized);
    EXPECT_EQ(view.shownIcon, c.icon);
    EXPECT_EQ(view.timerOn, c.timerOn);
    // The window's own 500 ms: the saved interval waits for the first close.
    EXPECT_EQ(view.interval, 500);
    EXPECT_FALSE(form.Watch.GameWasRunning);
    // The notice comes once; the flag is saved cleared.
    EXPECT_FALSE(form.FirstRun);
    // Any box shown must be the first-run notice. Rows without a notice leave the list empty, so
    // this loop checks nothing for them.
    for (const ScriptedView::Box& box : view.boxes) {
        EXPECT_EQ(box.caption, "First Run");
        EXPECT_EQ(box.text, kFirstRunText);
        EXPECT_EQ(box.flags, 0x40U);
    }
    // No FormCreate path in these rows ends the program.
    EXPECT_FALSE(view.terminated);
}

// The row with only Minimized and firstrun shows the Disabled icon, while writing all four action
// keys as 0 shows Enabled. So a missing disable key behaves differently from disable=0.
// FirstRunNoticeAlsoAtAMinimisedStart shows that a missing firstrun key counts as a first run.
INSTANTIATE_TEST_SUITE_P(
    Paths, Create,
    testing::Values(
        CreateCase{"NoSettingsFileShowsTheWindowThenTheFirstRunNotice",
                   std::nullopt,
                   true,
                   {"show window", "box First Run"},
                   true,
                   false,
                   std::nullopt,
                   false},
        CreateCase{"MinimisedStartAddsTheIconThenStartsTheTimer",
                   "Minimized=1\r\nConvert=1\r\ndisable=0\r\nTimer=250\r\nfirstrun=0\r\n",
                   true,
                   {"tray add Enabled: Vantrel", "timer on"},
                   false,
                   false,
                   watch::TrayIcon::Enabled,
                   true},
        CreateCase{"MinimisedStartWithDisabledShowsItsIconAndStillRunsTheTimer",
                   "Minimized=1\r\nfirstrun=0\r\n",
                   true,
                   {"tray add Disabled: Vantrel", "timer on"},
                   false,
                   false,
                   watch::TrayIcon::Disabled,
                   true},
        CreateCase{"MinimisedStartWithNoActionSelectedWatches",
                   "Minimized=1\r\nConvert=0\r\nConvertmove=0\r\nmove=0\r\ndisable=0\r\n"
                   "firstrun=0\r\n",
                   true,
                   {"tray add Enabled: Vantrel", "timer on"},
                   false,
                   false,
                   watch::TrayIcon::Enabled,
                   true},
        CreateCase{"MinimisedStartWithoutATrayMinimisesTheWindowAfterTheIcon",
                   "Minimized=1\r\nmove=1\r\ndisable=0\r\nfirstrun=0\r\n",
                   false,
                   {"tray add Enabled: Vantrel", "timer on", "minimize window"},
                   true,
                   true,
                   watch::TrayIcon::Enabled,
                   true},
        CreateCase{"FirstRunNoticeAlsoAtAMinimisedStart",
                   "Minimized=1\r\n",
                   true,
                   {"tray add Disabled: Vantrel", "timer on", "box First Run"},
                   false,
                   false,
                   watch::TrayIcon::Disabled,
                   true},
        CreateCase{"ShownStartWithoutAFirstRunShowsNoNotice",
                   "Convert=1\r\ndisable=0\r\nfirstrun=0\r\n",
                   true,
                   {"show window"},
                   true,
                   false,
                   std::nullopt,
                   false}),
    caseName<CreateCase>);

TEST(CreateRecord, FillsTheTrayRecordOnceAndShowsTheLoadedCompression) {
    Desk desk;
    desk.writeSettings("Compression=40\r\nMinimized=1\r\nfirstrun=0\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    // Filling the tip with 'x' beforehand lets the check after the NUL tell whether FormCreate
    // clears the whole tip buffer or writes only the new tip and its terminator.
    form.TrayIconData.szTip.fill('x');

    form.FormCreate();

    const NotifyIconData& data = form.TrayIconData;
    // Each field is pinned to a literal value, so any change to how the record is filled must keep
    // these exact numbers.
    EXPECT_EQ(data.cbSize, 88U);
    EXPECT_EQ(data.hWnd, view.formHandle());
    EXPECT_EQ(data.uID, 2U);
    EXPECT_EQ(data.uFlags, 7U);
    EXPECT_EQ(data.uCallbackMessage, 0x401U);
    EXPECT_EQ(tipOf(data), "Vantrel");
    // The whole block: no tail of an older tip after the NUL.
    EXPECT_TRUE(
        std::all_of(data.szTip.begin() + 7, data.szTip.end(), [](char c) { return c == '\0'; }));
    // The number beside the slider shows the loaded compression.
    EXPECT_EQ(view.edits[Edit::editJpgCompression], "40");
    // The icon was added with this record.
    EXPECT_EQ(view.lastRecord.hWnd, view.formHandle());
    // These check the record the view received when the icon was added, not only the form's own
    // copy.
    EXPECT_EQ(view.lastRecord.cbSize, 88U);
}

// --- FormClose ----------------------------------------------------------------------

constexpr auto kConvert = ProcessingAction::Convert;
// Short names for the four actions, used in the case tables below.
constexpr auto kConvertMove = ProcessingAction::ConvertMove;
constexpr auto kMove = ProcessingAction::Move;
constexpr auto kDisabled = ProcessingAction::Disabled;

// How a folder field is filled for a case: a real folder from the Desk, a path that does not
// exist, or an empty field.
enum class Folder { Valid, Missing, EmptyText };

struct CloseCase {
    const char* name;
    // nullopt means every one of the four action keys is written as 0.
    std::optional<ProcessingAction> action;
    Folder game;
    Folder copy;
    // The value the interval spin edit reports at close. FormClose applies it, and values below 1
    // become 1, e.g. -5 gives 1.
    int spinValue;
    // The reply the view gives to the warning box, used only when a question is asked.
    int answer;
    bool tray;
    Calls calls;
    const char* question; // nullptr: no question
    bool visible;
    std::optional<watch::TrayIcon> icon;
    bool timerOn;
    // The timer interval expected afterwards. It stays at the window's 500 in rows where FormClose
    // did not apply the field, as with Disabled.
    int interval;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

class Close : public testing::TestWithParam<CloseCase> {
protected:
    // Maps a Folder kind to the text for a folder edit. Missing gives "gone" under the temporary
    // folder, a path the test never creates.
    std::string folderText(Folder kind, const std::string& valid) const {
        switch (kind) {
        case Folder::Valid:
            return valid;
        case Folder::Missing:
            return desk.temp / "gone";
        case Folder::EmptyText:
            return "";
        }
        // Not reached for the three enumerators, but it gives every control path a return value.
        return "";
    }

    // A fixture member so folderText can reach the temporary folder and the Desk's real game and
    // copy folders.
    Desk desk;
};

TEST_P(Close, TestsTheFoldersAppliesTheIntervalAndGoesToTheTrayOrAsks) {
    const CloseCase& c = GetParam();
    ScriptedView view;
    view.executable = desk.executable;
    view.tray = c.tray;
    TFrmVantrel form(view);
    // The action as the settings file gives it; with none, all four keys read false.
    const std::pair<const char*, ProcessingAction> keys[] = {{"Convert", kConvert},
                                                             {"Convertmove", kConvertMove},
                                                             {"move", kMove},
                                                             {"disable", kDisabled}};
    // firstrun=0 stops FormCreate from showing the first-run notice, so the only box recorded is
    // FormClose's question.
    std::string lines = "firstrun=0\r\n";
    // For kMove the lines are Convert=0, Convertmove=0, move=1, disable=0. For nullopt every key
    // is 0, which selects no action, unlike a missing disable key.
    for (const auto& [key, action] : keys) {
        lines += std::string(key) + (c.action == action ? "=1\r\n" : "=0\r\n");
    }
    desk.writeSettings(lines);
    form.FormCreate();
    // Guards the setup: the loaded settings must have selected the row's action before the close
    // is tested.
    ASSERT_EQ(form.selectedAction(), c.action);
    // The fields are set after FormCreate so the loaded settings cannot overwrite them, and the
    // close result then depends on them.
    view.edits[Edit::EditUtFolder] = folderText(c.game, desk.game);
    view.edits[Edit::EditCopyScreenshotsFolder] = folderText(c.copy, desk.copyTo);
    view.spinValue = c.spinValue;
    view.answers = {c.answer};
    // Drops FormCreate's calls so only FormClose's calls are compared.
    view.calls.clear();

    // Starts as caHide so the check below shows that FormClose sets caNone on every path.
    TCloseAction action = TCloseAction::caHide;
    form.FormClose(action);

    EXPECT_EQ(action, TCloseAction::caNone);
    EXPECT_EQ(view.calls, c.calls);
    if (c.question) {
        ASSERT_EQ(view.boxes.size(), 1U);
        EXPECT_EQ(view.boxes[0].caption, "Warning");
        EXPECT_EQ(view.boxes[0].text, c.question);
        EXPECT_EQ(view.boxes[0].flags, 0x24U);
    } else {
        EXPECT_TRUE(view.boxes.empty());
    }
    EXPECT_EQ(view.visible, c.visible);
    // Without a tray, going to the tray leaves the window minimised in the taskbar.
    EXPECT_EQ(view.minimized, !c.tray && c.question == nullptr);
    EXPECT_EQ(view.shownIcon, c.icon);
    EXPECT_EQ(view.timerOn, c.timerOn);
    EXPECT_EQ(view.interval, c.interval);
    // The program ends only when a question was asked and the reply was not yes; a cancel ends it
    // too.
    EXPECT_EQ(view.terminated, c.question != nullptr && c.answer != kIdYes);
}

// The end of a successful close with a tray: hide, then add the Enabled icon, then start the
// timer.
const Calls kWatching{"hide window", "tray add Enabled: Vantrel", "timer on"};

// Appends rest to a copy of first. The tables use it to put the interval call ahead of kWatching.
Calls then(Calls first, const Calls& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// A Disabled action adds its icon and hides without applying the interval or testing folders.
// Otherwise the interval is applied first, then the game folder is tested. The copy folder is
// tested only for Move and ConvertMove, and the first failing test asks its question. Without a
// tray the window is minimized instead of hidden, before the icon goes up.
INSTANTIATE_TEST_SUITE_P(
    Paths, Close,
    testing::Values(
        // The icon goes up before the window hides; no test, the timer left alone.
        CloseCase{"DisabledAddsItsIconBeforeHidingUntested",
                  kDisabled,
                  Folder::Missing,
                  Folder::Missing,
                  250,
                  kIdYes,
                  true,
                  {"tray add Disabled: Vantrel", "hide window"},
                  nullptr,
                  false,
                  watch::TrayIcon::Disabled,
                  false,
                  500},
        // Here the window hides first, then the icon goes up and the timer starts.
        CloseCase{"ConvertWithAValidGameFolderWatchesAtTheFieldsInterval", kConvert, Folder::Valid,
                  Folder::Missing, 250, kIdYes, true, then({"interval 250"}, kWatching), nullptr,
                  false, watch::TrayIcon::Enabled, true, 250},
        CloseCase{"ConvertMoveWithBothFoldersValid", kConvertMove, Folder::Valid, Folder::Valid,
                  9999, kIdYes, true, then({"interval 9999"}, kWatching), nullptr, false,
                  watch::TrayIcon::Enabled, true, 9999},
        CloseCase{"MoveWithBothFoldersValid", kMove, Folder::Valid, Folder::Valid, 250, kIdYes,
                  true, then({"interval 250"}, kWatching), nullptr, false, watch::TrayIcon::Enabled,
                  true, 250},
        CloseCase{"NoActionSelectedNeedsOnlyTheGameFolder", std::nullopt, Folder::Valid,
                  Folder::Missing, 250, kIdYes, true, then({"interval 250"}, kWatching), nullptr,
                  false, watch::TrayIcon::Enabled, true, 250},
        CloseCase{"IntervalFieldAtZeroGivesOneMsNotATimerThatSpinsOrStops", kConvert, Folder::Valid,
                  Folder::Missing, 0, kIdYes, true, then({"interval 1"}, kWatching), nullptr, false,
                  watch::TrayIcon::Enabled, true, 1},
        CloseCase{"NegativeIntervalFieldGivesOneMs", kConvert, Folder::Valid, Folder::Missing, -5,
                  kIdYes, true, then({"interval 1"}, kWatching), nullptr, false,
                  watch::TrayIcon::Enabled, true, 1},
        CloseCase{"InvalidGameFolderYesKeepsTheWindowOpenWithTheIntervalApplied",
                  kConvert,
                  Folder::Missing,
                  Folder::Valid,
                  700,
                  kIdYes,
                  true,
                  {"interval 700", "box Warning"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  700},
        CloseCase{"EmptyGameFolderTextAsks",
                  kConvert,
                  Folder::EmptyText,
                  Folder::Valid,
                  250,
                  kIdYes,
                  true,
                  {"interval 250", "box Warning"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"NoActionSelectedStillTestsTheGameFolder",
                  std::nullopt,
                  Folder::Missing,
                  Folder::Valid,
                  250,
                  kIdYes,
                  true,
                  {"interval 250", "box Warning"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"NoActionSelectedNoAtTheQuestionEndsTheProgram",
                  std::nullopt,
                  Folder::EmptyText,
                  Folder::Missing,
                  250,
                  kIdNo,
                  true,
                  {"interval 250", "box Warning", "terminate"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"NoActionSelectedWithoutATrayMinimisesTheWindow",
                  std::nullopt,
                  Folder::Valid,
                  Folder::EmptyText,
                  250,
                  kIdYes,
                  false,
                  {"interval 250", "minimize window", "tray add Enabled: Vantrel", "timer on"},
                  nullptr,
                  true,
                  watch::TrayIcon::Enabled,
                  true,
                  250},
        CloseCase{"InvalidGameFolderNoEndsTheProgram",
                  kMove,
                  Folder::Missing,
                  Folder::Valid,
                  250,
                  kIdNo,
                  true,
                  {"interval 250", "box Warning", "terminate"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"InvalidGameFolderClosedQuestionEndsTheProgram",
                  kConvert,
                  Folder::Missing,
                  Folder::Missing,
                  250,
                  kIdCancel,
                  true,
                  {"interval 250", "box Warning", "terminate"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"ConvertNeedsNoCopyFolder", kConvert, Folder::Valid, Folder::EmptyText, 250,
                  kIdYes, true, then({"interval 250"}, kWatching), nullptr, false,
                  watch::TrayIcon::Enabled, true, 250},
        CloseCase{"MoveWithoutACopyFolderAsksAboutThatFolder",
                  kMove,
                  Folder::Valid,
                  Folder::Missing,
                  250,
                  kIdYes,
                  true,
                  {"interval 250", "box Warning"},
                  kCopyFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"ConvertMoveWithAnEmptyCopyFolderNoEndsTheProgram",
                  kConvertMove,
                  Folder::Valid,
                  Folder::EmptyText,
                  250,
                  kIdNo,
                  true,
                  {"interval 250", "box Warning", "terminate"},
                  kCopyFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"BothFoldersInvalidAsksOnlyAboutTheGameFolder",
                  kConvertMove,
                  Folder::Missing,
                  Folder::Missing,
                  250,
                  kIdYes,
                  true,
                  {"interval 250", "box Warning"},
                  kUtFolderQuestion,
                  true,
                  std::nullopt,
                  false,
                  250},
        CloseCase{"WithoutATrayClosingMinimisesInsteadOfHiding",
                  kConvert,
                  Folder::Valid,
                  Folder::Missing,
                  250,
                  kIdYes,
                  false,
                  {"interval 250", "minimize window", "tray add Enabled: Vantrel", "timer on"},
                  nullptr,
                  true,
                  watch::TrayIcon::Enabled,
                  true,
                  250},
        CloseCase{"WithoutATrayClosingWithDisabledMinimises",
                  kDisabled,
                  Folder::Missing,
                  Folder::Missing,
                  250,
                  kIdYes,
                  false,
                  {"tray add Disabled: Vantrel", "minimize window"},
                  nullptr,
                  true,
                  watch::TrayIcon::Disabled,
                  false,
                  500}),
    caseName<CloseCase>);

TEST(CloseAfterLeftClick, RefusedCloseLeavesTheRunningTimerRunningAtTheNewInterval) {
    // Opened by a left click on the icon, the window keeps the watch going.
    Desk desk;
    // The saved game folder is a path that does not exist, so the close below asks the game-folder
    // question.
    desk.writeSettings("Minimized=1\r\nConvert=1\r\ndisable=0\r\nfirstrun=0\r\nUT 2004 Folder=" +
                       (desk.temp / "gone") + "\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    form.FormCreate();
    // The minimized FormCreate started the timer. The timerOn check below shows that neither this
    // click nor the refused close stops it.
    form.WMTrayIcon(kTrayIconId, kWmLButtonUp);
    view.spinValue = 300;
    view.answers = {kIdYes};
    view.calls.clear();

    TCloseAction action = TCloseAction::caHide;
    form.FormClose(action);

    // Only the interval and the question appear: after a yes, no hide, icon or timer call follows.
    EXPECT_EQ(view.calls, (Calls{"interval 300", "box Warning"}));
    EXPECT_TRUE(view.visible);
    EXPECT_TRUE(view.timerOn);
    EXPECT_EQ(view.interval, 300);
}

// --- FormDestroy --------------------------------------------------------------------

struct DestroyCase {
    const char* name;
    std::optional<ProcessingAction> action;
    bool gameValid;
    bool copyValid;
    // The text expected for the Minimized key in the saved file.
    const char* minimizedSaved;
};

void PrintTo(const DestroyCase& c, std::ostream* out) {
    *out << c.name;
}

class Destroy : public testing::TestWithParam<DestroyCase> {};

TEST_P(Destroy, UnticksStartMinimisedWhenTheFoldersDoNotFitThenSaves) {
    const DestroyCase& c = GetParam();
    Desk desk;
    desk.writeSettings("Minimized=1\r\nfirstrun=0\r\n");
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    form.FormCreate();
    // Selecting after FormCreate overrides the loaded action, just as the edits below override the
    // folders.
    view.select(c.action);
    // An invalid game folder is a path that does not exist, and an invalid copy folder is an empty
    // field.
    const std::string game = c.gameValid ? desk.game : desk.temp / "gone";
    view.edits[Edit::EditUtFolder] = game;
    view.edits[Edit::EditCopyScreenshotsFolder] = c.copyValid ? desk.copyTo : "";
    view.calls.clear();

    form.FormDestroy();

    EXPECT_EQ(desk.savedValue("Minimized"), c.minimizedSaved);
    // The checkbox must agree with the saved value, so FormDestroy unticks it as well as saving 0.
    EXPECT_EQ(view.checks[Check::ChkBoxStartupMinimized], c.minimizedSaved == std::string("1"));
    EXPECT_EQ(desk.savedValue("firstrun"), "0");
    // The game folder is saved as the field holds it, even when that path does not exist.
    EXPECT_EQ(desk.savedValue("UT 2004 Folder"), game);
    // Neither the icon nor the timer is touched.
    EXPECT_TRUE(view.calls.empty());
}

// Minimized stays 1 only if the action's folders pass. Convert needs the game folder, and Move and
// ConvertMove need both. Disabled and no action test nothing, so they keep 1.
INSTANTIATE_TEST_SUITE_P(
    Paths, Destroy,
    testing::Values(DestroyCase{"ConvertWithAnInvalidGameFolderStartsShownNextTime", kConvert,
                                false, true, "0"},
                    DestroyCase{"ConvertNeedsNoCopyFolder", kConvert, true, false, "1"},
                    DestroyCase{"ConvertMoveWithAnInvalidCopyFolder", kConvertMove, true, false,
                                "0"},
                    DestroyCase{"ConvertMoveWithBothValid", kConvertMove, true, true, "1"},
                    DestroyCase{"MoveWithAnInvalidGameFolder", kMove, false, true, "0"},
                    DestroyCase{"MoveWithBothValid", kMove, true, true, "1"},
                    DestroyCase{"DisabledTestsNothing", kDisabled, false, false, "1"},
                    DestroyCase{"NoActionSelectedTestsNothing", std::nullopt, false, false, "1"}),
    caseName<DestroyCase>);

// A directory sitting at the settings file's path makes the save fail, and FormDestroy must let
// SettingsWriteError reach the caller.
TEST(DestroyWrite, AFailedWriteReachesTheCaller) {
    Desk desk;
    // A folder in the settings file's place: it cannot be replaced.
    std::filesystem::create_directory(desk.settingsFile);
    ScriptedView view;
    view.executable = desk.executable;
    TFrmVantrel form(view);
    form.FormCreate();
    EXPECT_THROW(form.FormDestroy(), settings::SettingsWriteError);
}

} // namespace
} // namespace vantrel::window::test
