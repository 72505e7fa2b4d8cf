#include "fixtures.h"

#include "watch/folder_rules.h"

#include <gtest/gtest.h>

#include <string>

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
