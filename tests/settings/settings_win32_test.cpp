// SPDX-License-Identifier: MIT
// Where the settings file lives and how it is written, with the rules of this
// platform: the read-only attribute, %APPDATA%, temporary files held open.

#include "settings/settings.h"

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
#include <map>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace vantrel::settings;
using vantrel::test::folderContents;
using vantrel::test::fromUtf8;
using vantrel::test::readText;
using vantrel::test::ScopedEnv;
using vantrel::test::TempDir;
using vantrel::test::utf8;
using vantrel::test::writeText;

namespace {

using Contents = std::map<std::string, std::string>;

// SetFileAttributesW replaces every attribute with read-only alone. ASSERT_TRUE in a void helper
// returns only from the helper on failure, so the calling test goes on.
void makeReadOnly(const fs::path& file) {
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
}

// Gives false when the attributes cannot be read, so a missing file never counts as read-only.
bool isReadOnly(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// ------------------------------------------------- which settings file is used

constexpr const char* kExecutable = "C:\\Program Files\\Vantrel\\vantrel.exe";
// Fixed strings for chooseSettingsPath; kUserFile is kAppData followed by "\Vantrel\vantrel.ini".
constexpr const char* kBeside = "C:\\Program Files\\Vantrel\\vantrel.ini";
constexpr const char* kAppData = "C:\\Users\\player\\AppData\\Roaming";
constexpr const char* kUserFile = "C:\\Users\\player\\AppData\\Roaming\\Vantrel\\vantrel.ini";

// beside holds what the platform found at kBeside: the target, whether it exists, whether it is a
// regular file, whether it is read-only, and whether its folder takes new files.
struct ChoiceCase {
    const char* name;
    vantrel::platform::WritePlace beside; // what the platform reports of kBeside
    const char* userConfigFolder;
    const char* expected;
};

class SettingsChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(SettingsChoice, BesideTheExecutableWheneverASaveCanWriteThere) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(chooseSettingsPath(kExecutable, c.beside, c.userConfigFolder), c.expected);
}

// The beside file is chosen when nothing exists there and its folder is writable, or when a
// writable regular file is already there. The per-user file is chosen when the folder cannot be
// written, the file is read-only, or a folder sits in its place. With an empty user folder,
// kBeside is kept even though nothing can be written there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsChoice,
    testing::Values(
        ChoiceCase{"PortableFolderBeforeTheFirstSave",
                   {.target = kBeside, .folderWritable = true},
                   kAppData,
                   kBeside},
        ChoiceCase{"PortableCopyWithItsFile",
                   {.target = kBeside, .exists = true, .regularFile = true, .folderWritable = true},
                   kAppData,
                   kBeside},
        ChoiceCase{"InstalledIntoProgramFiles", {.target = kBeside}, kAppData, kUserFile},
        ChoiceCase{"ReadOnlyFileLeftThere",
                   {.target = kBeside,
                    .exists = true,
                    .regularFile = true,
                    .readOnly = true,
                    .folderWritable = true},
                   kAppData,
                   kUserFile},
        ChoiceCase{"FolderInTheFilesPlace",
                   {.target = kBeside, .exists = true, .folderWritable = true},
                   kAppData,
                   kUserFile},
        ChoiceCase{"NoAppDataKnown", {.target = kBeside}, "", kBeside}),
    [](const auto& row) { return std::string(row.param.name); });

// States built next to the executable; UnderARegularFile puts a regular file where the
// executable's folder would be, so nothing can be created beneath it.
enum class Beside { NoFile, WritableFile, ReadOnlyFile, UnderARegularFile };

struct LocateCase {
    const char* name;
    Beside beside;
    bool userFile; // else beside the executable
};

class LocateSettings : public testing::TestWithParam<LocateCase> {};

// Points APPDATA into the temp folder, builds the row's state, and expects either APPDATA plus
// "\Vantrel\vantrel.ini" or settingsPathFor of the executable.
TEST_P(LocateSettings, AsksTheSystemAndChooses) {
    const LocateCase& c = GetParam();
    TempDir folder;
    const ScopedEnv appData("APPDATA", utf8(folder.path() / "AppData"));
    std::string executable = utf8(folder.path() / "bin" / "vantrel.exe");
    fs::create_directory(folder.path() / "bin");
    switch (c.beside) {
    case Beside::NoFile:
        break;
    case Beside::WritableFile:
        writeText(folder.path() / "bin" / "vantrel.ini", "[Settings]\n");
        break;
    case Beside::ReadOnlyFile:
        writeText(folder.path() / "bin" / "vantrel.ini", "[Settings]\n");
        makeReadOnly(folder.path() / "bin" / "vantrel.ini");
        break;
    case Beside::UnderARegularFile:
        // Stands in for Program Files: this user cannot add a file there.
        writeText(folder.path() / "installed", "x");
        executable = utf8(folder.path() / "installed" / "vantrel.exe");
        break;
    }
    // The AppData folder itself is never created, so choosing the per-user file does not depend on
    // that folder existing.
    EXPECT_EQ(locateSettings(executable),
              c.userFile ? utf8(folder.path() / "AppData") + "\\Vantrel\\vantrel.ini"
                         : settingsPathFor(executable));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocateSettings,
    testing::Values(LocateCase{"PortableFolder", Beside::NoFile, false},
                    LocateCase{"PortableCopyWithItsFile", Beside::WritableFile, false},
                    LocateCase{"ReadOnlyFileLeftThere", Beside::ReadOnlyFile, true},
                    LocateCase{"InstalledWhereNoFileCanBeAdded", Beside::UnderARegularFile, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Where %APPDATA% is not an absolute path the system's own folder is used.
TEST(LocateSettings, RelativeAppDataGivesTheSystemsFolder) {
    // The expected folder comes from SHGetKnownFolderPath, whose returned buffer has to be freed
    // with CoTaskMemFree once it has been copied into roaming.
    TempDir folder;
    writeText(folder.path() / "installed", "x");
    const ScopedEnv appData("APPDATA", "AppData");
    PWSTR known = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known)));
    const std::string roaming = utf8(fs::path(known));
    CoTaskMemFree(known);
    EXPECT_EQ(locateSettings(utf8(folder.path() / "installed" / "vantrel.exe")),
              roaming + "\\Vantrel\\vantrel.ini");
}

// The program installed where it cannot write keeps its settings in %APPDATA%,
// whose folder the first save makes.
TEST(SaveSettings, PerUserFileIsMadeOnSaveAndReadBack) {
    // A regular file serves as the install folder, so the per-user path is chosen. Loading there
    // before any save gives defaults and must not create Roaming. The save then creates
    // Roaming\Vantrel, and a second locateSettings still finds that same single file.
    TempDir folder;
    writeText(folder.path() / "installed", "x");
    const ScopedEnv appData("APPDATA", utf8(folder.path() / "Roaming"));
    const std::string executable = utf8(folder.path() / "installed" / "vantrel.exe");
    const std::string ini = locateSettings(executable);
    ASSERT_EQ(ini, utf8(folder.path() / "Roaming") + "\\Vantrel\\vantrel.ini");
    EXPECT_EQ(loadSettings(ini).TimerInterval, 250) << "loading creates nothing";
    EXPECT_FALSE(fs::exists(folder.path() / "Roaming"));

    Settings s;
    s.TimerInterval = 1234;
    s.UtFolder = "C:\\Games\\UT2004";
    saveSettings(ini, s);

    const Settings back = loadSettings(locateSettings(executable));
    EXPECT_EQ(back.TimerInterval, 1234);
    EXPECT_EQ(back.UtFolder, "C:\\Games\\UT2004");
    EXPECT_EQ(folderContents(folder.path() / "Roaming" / "Vantrel").size(), 1u);
}

// ------------------------------------------------------- read-only files

TEST(SaveSettings, ReadOnlyFileIsAWriteErrorAndStaysAsItWas) {
    // The folder takes new files, so replacing the file would work: the
    // read-only attribute must stop it.
    TempDir folder;
    // After the refused save, the exact CRLF bytes, the read-only attribute and a folder of one
    // entry must all remain.
    const std::string before = "[Settings]\r\nTimer=300\r\n";
    writeText(folder.path() / "vantrel.ini", before);
    makeReadOnly(folder.path() / "vantrel.ini");
    const std::string ini = utf8(folder.path() / "vantrel.ini");
    try {
        saveSettings(ini, Settings{});
        // ADD_FAILURE records the failure without returning, so the checks after the catch still
        // run.
        ADD_FAILURE() << "a read-only file must not be replaced";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini);
    }
    EXPECT_EQ(readText(folder.path() / "vantrel.ini"), before);
    EXPECT_TRUE(isReadOnly(folder.path() / "vantrel.ini"));
    EXPECT_EQ(folderContents(folder.path()).size(), 1u);
}

// ------------------------------------------------------- temporary files

// A save first removes what killed saves left beside the file, but not the
// file another instance is writing right now (it holds it open) nor anything
// not named by the program's pattern.
TEST(SaveSettings, RemovesStaleTemporariesButNotALiveOne) {
    // The two names in others fall outside the temporary pattern, one lacking the "vantrel-tmp-"
    // part and one lacking the leading dot, so both must survive.
    TempDir folder;
    const Contents others{{".vantrel.ini.a8Bc2D", "another program's"},
                          {"vantrel.ini.vantrel-tmp-f1R7Kj", "no leading dot"}};
    for (const auto& [name, content] : others) {
        writeText(folder.path() / name, content);
    }
    writeText(folder.path() / ".vantrel.ini.vantrel-tmp-St4le0", "[Settings]\r\nTimer=1\r\n");
    // This stale temporary is read-only, and it must still be removed.
    writeText(folder.path() / ".vantrel.ini.vantrel-tmp-ReadOn", "[Settings]\r\n");
    makeReadOnly(folder.path() / ".vantrel.ini.vantrel-tmp-ReadOn");
    const fs::path live = folder.path() / ".vantrel.ini.vantrel-tmp-LiVe00";
    writeText(live, "being written");
    // As a writer holds its temporary file: sharing only its deletion.
    const HANDLE writer = CreateFileW(live.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    Settings s;
    s.TimerInterval = 4321;
    // The save runs while the handle is open and closes it only afterwards, so the live temporary
    // must be skipped rather than deleted.
    saveSettings(utf8(folder.path() / "vantrel.ini"), s);
    CloseHandle(writer);

    EXPECT_EQ(loadSettings(utf8(folder.path() / "vantrel.ini")).TimerInterval, 4321);
    // Expected contents are the two foreign files, the new settings file and the unchanged live
    // file. The stale temporary and the read-only one are absent from this map, so both must have
    // been removed.
    Contents expected = others;
    expected["vantrel.ini"] = readText(folder.path() / "vantrel.ini");
    expected[".vantrel.ini.vantrel-tmp-LiVe00"] = "being written";
    EXPECT_EQ(folderContents(folder.path()), expected);
}

} // namespace
