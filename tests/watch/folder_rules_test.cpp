// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include "platform/game_process.h"
#include "support/scoped_env.h"
#include "watch/folder_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vantrel::watch::test {
namespace {

using settings::ProcessingAction;

TEST(GameFolder, ValidOnlyWhereTheGamesExecutableIsAFile) {
    GameFolder folder;
    const std::string game = folder.game.string();
    // Found whatever the letter case of "System/UT2004.exe" on the disk.
    EXPECT_TRUE(gameFolderValid(game));
    // Plain concatenation: a trailing separator doubles it, which the file system allows.
    EXPECT_TRUE(gameFolderValid(game + "/"));
    EXPECT_FALSE(gameFolderValid(""));
    EXPECT_FALSE(gameFolderValid(folder.copyTo.string()));
    EXPECT_FALSE(gameFolderValid((folder.temp.path() / "gone").string()));

    fs::remove(folder.game / "System" / "UT2004.exe");
    EXPECT_FALSE(gameFolderValid(game));
    // A folder of the executable's name is no game.
    fs::create_directory(folder.game / "System" / "ut2004.exe");
    EXPECT_FALSE(gameFolderValid(game));
}

// Each build of the game, by the executable it has below the game folder.
struct ExecutableCase {
    const char* name;
    const char* below;
    // Counts only where the native builds run (Linux).
    bool native;
    bool game;
};

void PrintTo(const ExecutableCase& c, std::ostream* out) {
    *out << c.name;
}

class GameExecutable : public testing::TestWithParam<ExecutableCase> {};

TEST_P(GameExecutable, MakesTheFolderAGameFolderWhereItsBuildRuns) {
    const ExecutableCase& c = GetParam();
    GameFolder folder;
    fs::remove(folder.game / "System" / "UT2004.exe");
    const fs::path executable = folder.game / c.below;
    fs::create_directories(executable.parent_path());
    writeBytes(executable, {'E', 'L', 'F'});

    const bool expected = c.game && (!c.native || platform::nativeGameBuildsRunHere());
    EXPECT_EQ(gameFolderValid(folder.game.string()), expected);
    const std::vector<std::string> found = gameExecutablesIn(folder.game.string());
    if (expected) {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(fs::equivalent(found[0], executable));
    } else {
        EXPECT_TRUE(found.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, GameExecutable,
    testing::Values(ExecutableCase{"WindowsAnyLetterCase", "SYSTEM/ut2004.EXE", false, true},
                    ExecutableCase{"NativeX8664", "System/UT2004", true, true},
                    ExecutableCase{"NativeArm64", "SystemARM64/UT2004", true, true},
                    ExecutableCase{"NativePpc64le", "SystemPPC64LE/UT2004-powerpc64le", true, true},
                    ExecutableCase{"NativePortOf2004", "System/ut2004-bin", true, true},
                    ExecutableCase{"OtherProgramBeside", "System/UCC", true, false},
                    ExecutableCase{"ExecutableInTheWrongFolder", "UT2004", true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// A native game keeps the player's screenshots in ~/.ut2004/ScreenShots; they
// are looked for there first, then in the game's own folder.
TEST(ScreenshotFolders, NativeGameAddsThePlayersOwnFolder) {
    GameFolder folder;
    const fs::path home = folder.temp.path() / "home";
    const vantrel::test::ScopedEnv homeIs("HOME", home.string());
    const fs::path players = home / ".ut2004" / "Screenshots";
    fs::create_directories(players);
    const auto foldersAre = [&](const std::vector<fs::path>& expected) {
        const std::vector<std::string> found = screenshotFolders(folder.game.string());
        return found.size() == expected.size() &&
               std::equal(found.begin(), found.end(), expected.begin(), names);
    };

    // The Windows game keeps them in its own folder only.
    EXPECT_TRUE(foldersAre({folder.shots}));

    fs::remove(folder.game / "System" / "UT2004.exe");
    writeBytes(folder.game / "System" / "UT2004", {'E', 'L', 'F'});
    if (!platform::nativeGameBuildsRunHere()) {
        EXPECT_TRUE(foldersAre({folder.shots}));
        return;
    }
    // Found whatever the letter case.
    EXPECT_TRUE(foldersAre({players, folder.shots}));
    EXPECT_EQ(screenshotFolders(folder.game.string()).front(), players.string());
    fs::remove_all(home / ".ut2004");
    EXPECT_TRUE(foldersAre({folder.shots}));
}

TEST(CopyFolder, ValidOnlyForAnExistingDirectory) {
    GameFolder folder;
    EXPECT_TRUE(copyFolderValid(folder.copyTo.string()));
    EXPECT_FALSE(copyFolderValid(""));
    EXPECT_FALSE(copyFolderValid((folder.temp.path() / "gone").string()));
    writeBytes(folder.temp.path() / "afile", {'x'});
    EXPECT_FALSE(copyFolderValid((folder.temp.path() / "afile").string()));
}

TEST(CopyFolder, NeededOnlyByTheActionsThatWriteThere) {
    EXPECT_FALSE(needsCopyFolder(ProcessingAction::Convert));
    EXPECT_TRUE(needsCopyFolder(ProcessingAction::ConvertMove));
    EXPECT_TRUE(needsCopyFolder(ProcessingAction::Move));
    EXPECT_FALSE(needsCopyFolder(ProcessingAction::Disabled));
}

} // namespace
} // namespace vantrel::watch::test
