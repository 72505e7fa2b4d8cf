// SPDX-License-Identifier: MIT
#include "platform/user_folders.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
namespace platform = vantrel::platform;
using vantrel::test::folderContents;
using vantrel::test::fromUtf8;
using vantrel::test::ScopedEnv;
using vantrel::test::TempDir;
using vantrel::test::utf8;
using vantrel::test::writeText;

namespace {

// A name beyond any one ANSI code page: a Cyrillic user name.
const std::string kCyrillic = "\xd0\x98\xd0\xb3\xd1\x80\xd0\xbe\xd0\xba"; // Игрок

// Asks the shell for the roaming application data folder and gives it back as UTF-8. On failure it
// returns an empty string. CoTaskMemFree is called in both cases, and it does nothing when given
// null.
std::string roamingFolder() {
    PWSTR known = nullptr;
    std::string folder;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known))) {
        folder = utf8(fs::path(known));
    }
    CoTaskMemFree(known);
    return folder;
}

// ----------------------------------------------------------- userConfigFolder

struct ConfigCase {
    const char* name;
    std::optional<std::string> appData;
    // Rows whose APPDATA is relative, empty or unset have no expected value here, because the
    // answer is whatever the system reports.
    std::optional<std::string> expected; // nothing: the system's roaming folder
};

class UserConfigFolder : public testing::TestWithParam<ConfigCase> {};

TEST_P(UserConfigFolder, IsAppDataWhenAbsoluteElseTheSystemsFolder) {
    const ConfigCase& c = GetParam();
    const ScopedEnv appData("APPDATA", c.appData);
    // This ASSERT makes sure the system lookup gave a folder, so an empty result from
    // userConfigFolder can never match an empty expectation.
    const std::string expected = c.expected ? *c.expected : roamingFolder();
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(platform::userConfigFolder(), expected);
}

// Trailing separators are dropped, as with "D:\\Profiles\\player\\\\". A drive root "E:\\" keeps
// its separator, because "E:" alone means the current folder on that drive. Forward slashes and
// share paths are kept as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigFolder,
    testing::Values(
        ConfigCase{"OnADrive", "C:\\Users\\player\\AppData\\Roaming",
                   "C:\\Users\\player\\AppData\\Roaming"},
        ConfigCase{"TrailingSeparatorsDropped", "D:\\Profiles\\player\\\\", "D:\\Profiles\\player"},
        ConfigCase{"DriveRootKeepsItsSeparator", "E:\\", "E:\\"},
        ConfigCase{"ForwardSlashes", "C:/Users/player/AppData/Roaming",
                   "C:/Users/player/AppData/Roaming"},
        ConfigCase{"OnAShare", "\\\\server\\profiles\\player", "\\\\server\\profiles\\player"},
        ConfigCase{"BeyondTheAnsiCodePage", "C:\\Users\\" + kCyrillic + "\\AppData\\Roaming",
                   "C:\\Users\\" + kCyrillic + "\\AppData\\Roaming"},
        ConfigCase{"RelativeIsIgnored", "AppData\\Roaming", std::nullopt},
        ConfigCase{"EmptyIsIgnored", "", std::nullopt},
        ConfigCase{"UnsetAsksTheSystem", std::nullopt, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------- inspectWritePlace

enum class Lay { Nothing, File, ReadOnlyFile, Folder, UnderARegularFile, InMissingFolder };

struct PlaceCase {
    const char* name;
    Lay lay;
    bool exists;
    bool regularFile;
    bool readOnly;
    bool folderWritable;
};

class InspectWritePlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(InspectWritePlace, ReportsWhatAWriteWouldMeet) {
    const PlaceCase& c = GetParam();
    TempDir dir;
    // The test folder gets a Cyrillic name, so every path below it goes through the UTF-8
    // conversions of both the test and the code under test.
    const fs::path folder = fromUtf8(utf8(dir.path()) + "\\" + kCyrillic);
    fs::create_directory(folder);
    fs::path file = folder / "vantrel.ini";
    switch (c.lay) {
    case Lay::Nothing:
        break;
    case Lay::File:
        writeText(file, "[Settings]\r\n");
        break;
    case Lay::ReadOnlyFile:
        writeText(file, "[Settings]\r\n");
        // On this platform the read-only attribute, and not permission bits, is what must make
        // readOnly true.
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        break;
    case Lay::Folder:
        fs::create_directory(file);
        break;
    case Lay::UnderARegularFile:
        writeText(folder / "installed", "x");
        // "installed" is a regular file, so the target's parent cannot hold new files and
        // folderWritable must be false.
        file = folder / "installed" / "vantrel.ini";
        break;
    case Lay::InMissingFolder:
        file = folder / "missing" / "vantrel.ini";
        break;
    }
    // Taken before the call so the last check can show that inspectWritePlace leaves no probe file
    // behind.
    const auto before = folderContents(folder);

    const platform::WritePlace place = platform::inspectWritePlace(utf8(file));

    // No links are made on this platform's rows, so the target is always the path given,
    // unchanged.
    EXPECT_EQ(place.target, utf8(file));
    EXPECT_EQ(place.exists, c.exists);
    EXPECT_EQ(place.regularFile, c.regularFile);
    EXPECT_EQ(place.readOnly, c.readOnly);
    EXPECT_EQ(place.folderWritable, c.folderWritable);
    EXPECT_EQ(folderContents(folder), before) << "asking leaves nothing behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InspectWritePlace,
    testing::Values(
        PlaceCase{"NoFileYet", Lay::Nothing, false, false, false, true},
        PlaceCase{"WritableFile", Lay::File, true, true, false, true},
        PlaceCase{"ReadOnlyFile", Lay::ReadOnlyFile, true, true, true, true},
        PlaceCase{"FolderInTheFilesPlace", Lay::Folder, true, false, false, true},
        PlaceCase{"UnderARegularFile", Lay::UnderARegularFile, false, false, false, false},
        PlaceCase{"InAMissingFolder", Lay::InMissingFolder, false, false, false, false}),
    [](const auto& row) { return std::string(row.param.name); });

// -------------------------------------------------------------- createFolders

TEST(CreateFolders, MakesTheMissingFoldersAndKeepsExistingOnes) {
    // The file "kept" is there so the final count proves createFolders added exactly one top-level
    // entry next to it.
    TempDir dir;
    writeText(dir.path() / "kept", "x");
    // Both separator kinds are mixed in one path, and both must be accepted.
    const std::string folder = utf8(dir.path()) + "\\" + kCyrillic + "\\AppData/Vantrel";
    EXPECT_TRUE(platform::createFolders(folder));
    EXPECT_TRUE(fs::is_directory(fromUtf8(folder)));
    EXPECT_TRUE(platform::createFolders(folder)) << "an existing folder is fine";
    // The two entries are "kept" and the new Cyrillic folder, so nothing else was created at the
    // top level.
    EXPECT_EQ(folderContents(dir.path()).size(), 2u);
}

TEST(CreateFolders, FailsWhereAFileStands) {
    TempDir dir;
    writeText(dir.path() / "file", "x");
    EXPECT_FALSE(platform::createFolders(utf8(dir.path() / "file")));
    EXPECT_FALSE(platform::createFolders(utf8(dir.path() / "file" / "sub")));
    // An empty path is a failure, not a no-op success.
    EXPECT_FALSE(platform::createFolders(""));
}

} // namespace
