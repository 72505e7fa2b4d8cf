// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include "watch/processing.h"
#include "watch/watch_cycle.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::watch::test {
namespace {

using settings::ProcessingAction;

// For the game, Missing is changed in the test to an existing folder without its executable. For
// the copy folder, Missing is a path that does not exist. RegularFile is a path to a plain file.
enum class Folder { Valid, Missing, EmptyText, RegularFile };
// NotABitmap is text under a .bmp name. DirectoryNamedBmp is a directory called shot.bmp. None
// leaves ScreenShots empty.
enum class Shots { OneBitmap, NotABitmap, DirectoryNamedBmp, None };

// One row of the state table: the settings and files given, the exact host calls expected over all
// ticks, GameWasRunning after the last tick, and whether shot.bmp was consumed.
struct CycleCase {
    const char* name;
    // std::nullopt means no action is selected at all. The table expects it to behave like
    // Disabled.
    std::optional<ProcessingAction> action;
    Folder game;
    Folder copy;
    Shots shots;
    // The length also sets the tick count, since the test calls TimerTimer once per entry.
    std::vector<bool> windows; // the game window at each tick
    std::vector<std::string> calls;
    bool flagAfter;
    bool handled; // whether a good screenshot was processed
};

// With PrintTo, gtest names a failing row by its name instead of dumping its bytes.
void PrintTo(const CycleCase& c, std::ostream* out) {
    *out << c.name;
}

using Calls = std::vector<std::string>;

// Appends the lists in the order given; for example, join({{a}, {b, c}}) gives {a, b, c}.
Calls join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

const std::string kPresent = "window present";
const std::string kAbsent = "window absent";
const std::string kConvert = "checked Convert";
const std::string kConvertMove = "checked ConvertMove";
const std::string kMove = "checked Move";
// The three action queries in the order the cycle makes them. A row expects all three when no
// action is selected, and before a Move run.
const Calls kAllChecks{kConvert, kConvertMove, kMove};
// These are the calls a converting run and a moving run record, built by busyThenIdle. ConvertMove
// rows also use kConverting.
const Calls kConverting = busyThenIdle(ProcessingAction::Convert);
const Calls kMoving = busyThenIdle(ProcessingAction::Move);

// The warnings as users read them.
constexpr char kUtFolderGone[] =
    "The UT2004 folder isn't valid anymore!\rPlease respecify a valid UT2004 directory!";
constexpr char kCopyFolderGone[] = "The Copy Screenshots to folder isn't valid anymore!\rPlease "
                                   "respecify a valid Copy To Screenshot directory!";
constexpr char kConvertFailure[] =
    "An error occured while Converting,\rconverting has stopped, please check if there's enough "
    "Disk Space or that file isn't in use!";
constexpr char kMoveFailure[] =
    "An error occured while trying to move the file!\rConverting has stopped, Please check for "
    "diskspace and see if file isn't in use!";

// A folder failure stops the timer, deletes the tray icon, shows the window and warns while
// GameWasRunning is still set. The rows still expect the flag to be clear after the tick.
Calls folderFailure(const char* text) {
    return {"stop timer", "tray delete", "show window", std::string("warning (flag set): ") + text};
}

// The warning after a run that left one screenshot where it was.
Calls keptWarning(ProcessingAction action, const std::string& lines) {
    // For example, Convert with the line "shot.bmp: could not be read: neither a BMP nor a PNG
    // file" gives "warning (flag clear): " + kConvertFailure + "\r\rLeft as they are:\rshot.bmp:
    // could not be read: ...".
    return {std::string("warning (flag clear): ") +
            (action == ProcessingAction::Move ? kMoveFailure : kConvertFailure) +
            "\r\rLeft as they are:\r" + lines};
}

class Cycle : public testing::TestWithParam<CycleCase> {
protected:
    // The host gets a pointer to the cycle, so that the warnings it records can show whether the
    // flag was set.
    void SetUp() override { host.cycle = &cycle; }

    // RegularFile creates temp/afile as a side effect, so the returned path names an existing file
    // that is not a folder.
    std::string folderText(Folder kind, const fs::path& valid) {
        switch (kind) {
        case Folder::Valid:
            return valid.string();
        case Folder::Missing:
            return (folder.temp.path() / "gone").string();
        case Folder::EmptyText:
            return "";
        case Folder::RegularFile:
            writeBytes(folder.temp.path() / "afile", {'f'});
            return (folder.temp.path() / "afile").string();
        }
        // This is reached only for a value outside the four enumerators.
        return "";
    }

    // Members are built in declaration order, so host must come before cycle, which keeps a
    // reference to it from construction.
    GameFolder folder;
    ScriptedHost host;
    WatchCycle cycle{host};
};

TEST_P(Cycle, FollowsStateTableAndReportsInOrder) {
    const CycleCase& c = GetParam();
    host.action = c.action;
    host.ut = folderText(c.game, folder.game);
    // The game folder text stays valid and only UT2004.exe is removed. The row then shows that the
    // game-folder check looks for the executable, not just the directory.
    if (c.game == Folder::Missing) {
        // The folder is there but the game's executable is not.
        host.ut = folder.game.string();
        fs::remove(folder.game / "System" / "UT2004.exe");
    }
    host.copy = folderText(c.copy, folder.copyTo);
    if (c.shots == Shots::OneBitmap) {
        writeBytes(folder.shots / "shot.bmp", bmpFile(makePicture(16, 16, 1)));
    } else if (c.shots == Shots::NotABitmap) {
        writeBytes(folder.shots / "shot.bmp", {'t', 'e', 'x', 't'});
    } else if (c.shots == Shots::DirectoryNamedBmp) {
        fs::create_directory(folder.shots / "shot.bmp");
    }
    host.windows.assign(c.windows.begin(), c.windows.end());

    // There is one tick per window entry, so the host's scripted answers run out exactly when the
    // loop ends.
    for (std::size_t tick = 0; tick < c.windows.size(); ++tick) {
        cycle.TimerTimer();
    }

    // This is an exact vector comparison, so an extra, missing or reordered call fails the row.
    EXPECT_EQ(host.calls, c.calls);
    EXPECT_EQ(cycle.GameWasRunning, c.flagAfter);
    // Only a decodable bitmap has a fate to check: handled true means it was removed, false means
    // it must remain.
    if (c.shots == Shots::OneBitmap) {
        EXPECT_EQ(fs::exists(folder.shots / "shot.bmp"), !c.handled);
    }
}

// Short names for the table rows below.
constexpr auto kConvertAction = ProcessingAction::Convert;
constexpr auto kConvertMoveAction = ProcessingAction::ConvertMove;
constexpr auto kMoveAction = ProcessingAction::Move;

// In ExactlyOneRunPerExit, tick 1 sees the window and sets the flag. Tick 2 sees it gone, queries
// Convert, converts, then makes the remaining two queries. Tick 3 logs only kAbsent, because the
// flag is already clear. In GameFolderCheckedBeforeCopyFolder, both folders are bad but only the
// UT2004 warning appears.
INSTANTIATE_TEST_SUITE_P(
    Ticks, Cycle,
    testing::Values(
        CycleCase{"GameNeverSeenProcessesNothing",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {false, false},
                  {kAbsent, kAbsent},
                  false,
                  false},
        CycleCase{"GameRunningOnlySetsFlag",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, true},
                  {kPresent, kPresent},
                  true,
                  false},
        CycleCase{
            "ExactlyOneRunPerExit",
            kConvertAction,
            Folder::Valid,
            Folder::Valid,
            Shots::OneBitmap,
            {true, false, false},
            join({{kPresent, kAbsent, kConvert}, kConverting, {kConvertMove, kMove, kAbsent}}),
            false,
            true},
        CycleCase{"ConvertMoveAtExit",
                  kConvertMoveAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent, kConvert, kConvertMove}, kConverting, {kMove}}),
                  false,
                  true},
        CycleCase{"MoveAtExit",
                  kMoveAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks, kMoving}),
                  false,
                  true},
        CycleCase{"DisabledOnlyClearsFlag",
                  ProcessingAction::Disabled,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks}),
                  false,
                  false},
        CycleCase{"NoActionSelectedOnlyClearsFlag",
                  std::nullopt,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks}),
                  false,
                  false},
        CycleCase{"WindowGoneForOneTickCountsAsExit",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false, true, false},
                  join({{kPresent, kAbsent, kConvert},
                        kConverting,
                        {kConvertMove, kMove, kPresent, kAbsent},
                        kAllChecks}),
                  false,
                  true},
        CycleCase{"ConvertDoesNotCheckCopyFolder",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Missing,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent, kConvert}, kConverting, {kConvertMove, kMove}}),
                  false,
                  true},
        CycleCase{"NothingToProcessIsNoFailure",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::None,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks}),
                  false,
                  false},
        CycleCase{"GameExecutableMissing",
                  kConvertAction,
                  Folder::Missing,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false, false},
                  join({{kPresent, kAbsent, kConvert}, folderFailure(kUtFolderGone), {kAbsent}}),
                  false,
                  false},
        CycleCase{"GameFolderEmptyText",
                  kMoveAction,
                  Folder::EmptyText,
                  Folder::Valid,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks, folderFailure(kUtFolderGone)}),
                  false,
                  false},
        CycleCase{"GameFolderCheckedBeforeCopyFolder",
                  kConvertMoveAction,
                  Folder::Missing,
                  Folder::EmptyText,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent, kConvert, kConvertMove}, folderFailure(kUtFolderGone)}),
                  false,
                  false},
        CycleCase{
            "ConvertMoveEmptyCopyFolderText",
            kConvertMoveAction,
            Folder::Valid,
            Folder::EmptyText,
            Shots::OneBitmap,
            {true, false},
            join({{kPresent, kAbsent, kConvert, kConvertMove}, folderFailure(kCopyFolderGone)}),
            false,
            false},
        CycleCase{"MoveCopyFolderMissing",
                  kMoveAction,
                  Folder::Valid,
                  Folder::Missing,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks, folderFailure(kCopyFolderGone)}),
                  false,
                  false},
        CycleCase{"MoveCopyFolderIsRegularFile",
                  kMoveAction,
                  Folder::Valid,
                  Folder::RegularFile,
                  Shots::OneBitmap,
                  {true, false},
                  join({{kPresent, kAbsent}, kAllChecks, folderFailure(kCopyFolderGone)}),
                  false,
                  false},
        // Told once, before the box with the flag clear; the same unchanged
        // file is not told about again after the next game.
        CycleCase{"ConvertUnreadableShotIsToldOnce",
                  kConvertAction,
                  Folder::Valid,
                  Folder::Valid,
                  Shots::NotABitmap,
                  {true, false, true, false, false},
                  join({{kPresent, kAbsent, kConvert},
                        kConverting,
                        keptWarning(kConvertAction,
                                    "shot.bmp: could not be read: neither a BMP nor a PNG file"),
                        {kConvertMove, kMove, kPresent, kAbsent, kConvert},
                        kConverting,
                        {kConvertMove, kMove, kAbsent}}),
                  false,
                  false},
        CycleCase{
            "MoveKeptShotShowsMoveText",
            kMoveAction,
            Folder::Valid,
            Folder::Valid,
            Shots::DirectoryNamedBmp,
            {true, false},
            join({{kPresent, kAbsent},
                  kAllChecks,
                  kMoving,
                  keptWarning(kMoveAction, "shot.bmp: could not be read: not a regular file")}),
            false,
            false}),
    [](const auto& row) { return std::string(row.param.name); });

// A run that stops names the file it stopped at and why, after the action's
// own text, with the flag already clear.
TEST(RunFailure, WarningNamesTheFileAndTheReason) {
    GameFolder folder;
    ScriptedHost host;
    WatchCycle cycle{host};
    host.cycle = &cycle;
    host.action = ProcessingAction::Move;
    host.ut = folder.game.string();
    // Moving a file onto itself would lose it.
    host.copy = folder.shots.string();
    writeBytes(folder.shots / "shot.bmp", bmpFile(makePicture(16, 16, 1)));
    host.windows = {true, false};

    cycle.TimerTimer();
    cycle.TimerTimer();

    // Unlike keptWarning, there is no "Left as they are:" heading. The failing path is the copy
    // folder joined with '/' and the file name, followed by the reason.
    const std::string expected = std::string("warning (flag clear): ") + kMoveFailure + "\r\r" +
                                 host.copy + "/shot.bmp: it is the screenshot itself";
    // Only the last call is checked, since the warning ends the run.
    EXPECT_EQ(host.calls.back(), expected);
    EXPECT_FALSE(cycle.GameWasRunning);
    // The refused screenshot must survive in place.
    EXPECT_TRUE(fs::exists(folder.shots / "shot.bmp"));
}

// The game seen only as a process (a native game on Wayland, with no window
// X can see) is watched as its window is.
TEST(GameProcess, ExitOfTheProcessRunsTheAction) {
    GameFolder folder;
    ScriptedHost host;
    WatchCycle cycle{host};
    host.action = ProcessingAction::Convert;
    host.ut = folder.game.string();
    host.copy = folder.copyTo.string();
    writeBytes(folder.shots / "shot.bmp", bmpFile(makePicture(16, 16, 1)));
    // No window is ever seen, so the running state comes from the process list alone: present,
    // present, then gone.
    host.windows = {false, false, false};
    host.processes = {true, true, false};

    // The first tick sets the flag from the process alone.
    cycle.TimerTimer();
    EXPECT_TRUE(cycle.GameWasRunning);
    cycle.TimerTimer();
    // While the process still runs, nothing is processed.
    EXPECT_TRUE(fs::exists(folder.shots / "shot.bmp"));
    // The third tick sees the exit. Convert writes shot.jpg beside the source and removes the
    // bitmap.
    cycle.TimerTimer();
    EXPECT_FALSE(cycle.GameWasRunning);
    EXPECT_FALSE(fs::exists(folder.shots / "shot.bmp"));
    EXPECT_TRUE(fs::exists(folder.shots / "shot.jpg"));
}

} // namespace
} // namespace vantrel::watch::test
