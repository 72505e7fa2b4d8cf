// SPDX-License-Identifier: MIT
// Where the settings file lives and how it is written, with the rules of this
// platform: links, permission bits, the per-user folder, a killed save.

#include "settings/settings.h"

#include "platform/file_system.h"
#include "settings/ini_file.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace vantrel::settings;
using vantrel::test::folderContents;
using vantrel::test::permissions;
using vantrel::test::readText;
using vantrel::test::ScopedEnv;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

// The child gets a copy of the test process and kills itself at the TemporaryWritten step, so a
// complete temporary file is left unrenamed next to the settings file.
TEST(SaveSettings, NextSaveRemovesWhatAKilledSaveLeft) {
    TempDir folder;
    const std::string ini = folder / "vantrel.ini";
    // The first save makes a known file to compare against after the child is killed.
    saveSettings(ini, Settings{});
    const std::string saved = readText(ini);

    // A save killed once its temporary file is written in full.
    const pid_t child = ::fork();
    // Only the forked child runs this block. _exit ends it without running exit handlers or
    // flushing buffers copied from the test process.
    if (child == 0) {
        vantrel::platform::setWriteStepHook(
            [](vantrel::platform::WriteStep step, const std::string&) {
                if (step == vantrel::platform::WriteStep::TemporaryWritten) {
                    std::raise(SIGKILL);
                }
            });
        Settings changed;
        changed.TimerInterval = 1234;
        saveSettings(ini, changed);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFSIGNALED shows the hook fired. Had the child exited normally, the save would have
    // finished and the checks below would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readText(ini), saved);
    // The two entries are the untouched settings file and the killed save's temporary.
    ASSERT_EQ(folderContents(folder.path()).size(), 2u);
    // A file named like a temporary but not made by this program. The next save must leave it in
    // place.
    writeText(folder.path() / ".vantrel.ini.a8Bc2D", "another program's");

    Settings next;
    next.TimerInterval = 4321;
    saveSettings(ini, next);

    EXPECT_EQ(loadSettings(ini).TimerInterval, 4321);
    const auto contents = folderContents(folder.path());
    // After the next save only the settings file and the other program's file remain, so the
    // killed save's temporary was removed and nothing new was left behind.
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents.count(".vantrel.ini.a8Bc2D"), 1u);
    EXPECT_EQ(contents.count("vantrel.ini"), 1u);
}

// ------------------------------------------------- which settings file is used

constexpr const char* kExecutable = "/opt/vantrel/bin/vantrel";
// The path that settingsPathFor is expected to derive from kExecutable.
constexpr const char* kBeside = "/opt/vantrel/bin/vantrel.ini";
constexpr const char* kUserFile = "/home/player/.config/vantrel/vantrel.ini";

struct ChoiceCase {
    const char* name;
    // The designated initializers below must follow WritePlace's member order: target, exists,
    // regularFile, readOnly, folderWritable.
    vantrel::platform::WritePlace beside; // what the platform reports of kBeside
    const char* userConfigFolder;
    const char* expected;
};

class SettingsChoice : public testing::TestWithParam<ChoiceCase> {};

// chooseSettingsPath is given the platform's report, so every case runs without touching the disk.
TEST_P(SettingsChoice, BesideTheExecutableWheneverASaveCanWriteThere) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(chooseSettingsPath(kExecutable, c.beside, c.userConfigFolder), c.expected);
}

// The file beside the executable is kept when its folder takes new files and its target is missing
// or is a writable regular file. That holds through a link too, and the link's own path is
// returned. A read-only file, a folder in its place, a loop (empty target) or a folder that takes
// no new files send the choice to the user folder. An empty user folder always leaves the beside
// path.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsChoice,
    testing::Values(
        ChoiceCase{"BuildFolderBeforeTheFirstSave",
                   {.target = kBeside, .folderWritable = true},
                   "/home/player/.config",
                   kBeside},
        ChoiceCase{"PortableCopyWithItsFile",
                   {.target = kBeside, .exists = true, .regularFile = true, .folderWritable = true},
                   "/home/player/.config",
                   kBeside},
        ChoiceCase{"LinkToAFileTheUserMayWrite",
                   {.target = "/home/player/dotfiles/vantrel.ini",
                    .exists = true,
                    .regularFile = true,
                    .folderWritable = true},
                   "/home/player/.config",
                   kBeside},
        ChoiceCase{"InstalledIntoAFolderTheUserCannotWrite",
                   {.target = kBeside},
                   "/home/player/.config",
                   kUserFile},
        ChoiceCase{"FileLeftThereByRoot",
                   {.target = kBeside,
                    .exists = true,
                    .regularFile = true,
                    .readOnly = true,
                    .folderWritable = true},
                   "/home/player/.config",
                   kUserFile},
        // Replacing the file needs a new one beside it first.
        ChoiceCase{"WritableFileInAFolderThatTakesNoNewFiles",
                   {.target = kBeside, .exists = true, .regularFile = true},
                   "/home/player/.config",
                   kUserFile},
        ChoiceCase{"FolderInTheFilesPlace",
                   {.target = kBeside, .exists = true, .folderWritable = true},
                   "/home/player/.config",
                   kUserFile},
        ChoiceCase{
            "LinkLoop", {.target = "", .folderWritable = true}, "/home/player/.config", kUserFile},
        // With nowhere else to go the save reports the file beside the executable.
        ChoiceCase{"NoUserFolderKnown", {.target = kBeside}, "", kBeside}),
    [](const auto& row) { return std::string(row.param.name); });

enum class Beside { NoFile, WritableFile, ReadOnlyFile, UnderARegularFile };
// The order must match the expected array in the test body, which is indexed by these values.
enum class Expected { Beside, XdgFile, HomeConfigFile };

struct LocateCase {
    const char* name;
    Beside beside;
    // std::nullopt leaves XDG_CONFIG_HOME unset.
    std::optional<std::string> xdgConfigHome; // "<tmp>" stands for the test folder
    Expected expected;
};

class LocateSettings : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateSettings, AsksTheSystemAndChooses) {
    const LocateCase& c = GetParam();
    TempDir folder;
    std::optional<std::string> xdg = c.xdgConfigHome;
    if (xdg && xdg->starts_with("<tmp>")) {
        // Replaces the five characters of "<tmp>" with the temp folder's path, so "<tmp>/xdg"
        // becomes an absolute path inside it.
        xdg->replace(0, 5, folder.path().string());
    }
    const ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg);
    // HOME points at a folder that is never created. locateSettings only builds paths from it, and
    // the expected path is built the same way.
    const ScopedEnv homeEnv("HOME", folder / "home");

    std::string executable = folder / "bin/vantrel";
    fs::create_directory(folder.path() / "bin");
    switch (c.beside) {
    case Beside::NoFile:
        break;
    case Beside::WritableFile:
        writeText(folder.path() / "bin/vantrel.ini", "[Settings]\n");
        break;
    case Beside::ReadOnlyFile:
        // Permission bits do not stop root; the owner's write bit still makes
        // the file read-only.
        writeText(folder.path() / "bin/vantrel.ini", "[Settings]\n");
        fs::permissions(folder.path() / "bin/vantrel.ini", fs::perms(0444));
        break;
    case Beside::UnderARegularFile:
        // Stands in for a system folder: nobody can add a file there.
        writeText(folder.path() / "installed", "x");
        // The executable's folder is a regular file, so no settings file can be made beside it.
        executable = folder / "installed/vantrel";
        break;
    }
    // The array is indexed by Expected, so its three entries must stay in that enum's order.
    const std::string expected[] = {
        settingsPathFor(executable),
        folder / "xdg/vantrel/vantrel.ini",
        folder / "home/.config/vantrel/vantrel.ini",
    };
    EXPECT_EQ(locateSettings(executable), expected[static_cast<int>(c.expected)]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LocateSettings,
    testing::Values(
        LocateCase{"BuildFolder", Beside::NoFile, "<tmp>/xdg", Expected::Beside},
        LocateCase{"PortableCopyWithItsFile", Beside::WritableFile, "<tmp>/xdg", Expected::Beside},
        LocateCase{"ReadOnlyFileLeftThere", Beside::ReadOnlyFile, "<tmp>/xdg", Expected::XdgFile},
        LocateCase{"InstalledWhereNoFileCanBeAdded", Beside::UnderARegularFile, "<tmp>/xdg",
                   Expected::XdgFile},
        LocateCase{"XdgConfigHomeUnset", Beside::UnderARegularFile, std::nullopt,
                   Expected::HomeConfigFile},
        LocateCase{"XdgConfigHomeEmpty", Beside::UnderARegularFile, "", Expected::HomeConfigFile},
        LocateCase{"XdgConfigHomeRelative", Beside::UnderARegularFile, "xdg",
                   Expected::HomeConfigFile}),
    [](const auto& row) { return std::string(row.param.name); });

// Loading a file whose folders are missing creates nothing. Saving creates ".config" and "vantrel"
// with mode 0700.
TEST(SaveSettings, MissingUserFolderIsCreatedPrivateOnSave) {
    TempDir folder;
    // Nothing of the user's settings folder exists yet, not even ".config".
    const std::string ini = folder / "home/.config/vantrel/vantrel.ini";
    Settings s;
    s.UtFolder = "/games/ut2004";
    EXPECT_EQ(loadSettings(ini).UtFolder, "") << "loading creates nothing";
    EXPECT_FALSE(fs::exists(folder.path() / "home"));
    saveSettings(ini, s);
    EXPECT_EQ(loadSettings(ini).UtFolder, "/games/ut2004");
    EXPECT_EQ(permissions(folder.path() / "home/.config"), 0700u);
    EXPECT_EQ(permissions(folder.path() / "home/.config/vantrel"), 0700u);
}

// ------------------------------------------------ links and read-only files

struct LinkCase {
    const char* name;
    const char* linkTarget; // as stored in the link "bin/vantrel.ini"
    const char* realFile;   // the file the save must write, below the test folder
    bool existsBefore;
    // Null means no second link is made. When set, it is stored relative to "bin", where the link
    // lives.
    const char* hop = nullptr; // where a second link, "bin/hop.ini", points
};

class SaveThroughLink : public testing::TestWithParam<LinkCase> {};

// Each row saves through "bin/vantrel.ini" and expects the link to stay a link while the real file
// gets the new value.
TEST_P(SaveThroughLink, ReplacesTheFileTheLinkLeadsToAndKeepsTheLink) {
    const LinkCase& c = GetParam();
    TempDir folder;
    fs::create_directory(folder.path() / "bin");
    fs::create_directory(folder.path() / "dotfiles");
    if (c.existsBefore) {
        writeText(folder.path() / c.realFile, "; mine\n[Settings]\nTimer=300\n");
    }
    if (c.hop != nullptr) {
        fs::create_symlink(c.hop, folder.path() / "bin/hop.ini");
    }
    const fs::path link = folder.path() / "bin/vantrel.ini";
    fs::create_symlink(c.linkTarget, link);

    Settings s;
    s.TimerInterval = 1234;
    saveSettings(link.string(), s);

    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    // The link's stored text must be unchanged, relative form included, which shows it was not
    // rewritten.
    EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
    const IniFile saved = IniFile::load((folder.path() / c.realFile).string());
    EXPECT_EQ(saved.readInteger("Settings", "Timer", 0), 1234);
    EXPECT_EQ(loadSettings(link.string()).TimerInterval, 1234);
    if (c.existsBefore) {
        // The comment line from the earlier file must survive, so the save kept the lines it
        // already had.
        EXPECT_TRUE(readText(folder.path() / c.realFile).starts_with("; mine\n"));
    }
    // A name starting with "." is taken as a leftover temporary, and neither the link's folder nor
    // the real file's folder may hold one.
    for (const char* sub : {"bin", "dotfiles"}) {
        for (const auto& entry : fs::directory_iterator(folder.path() / sub)) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("."))
                << "temporary left: " << entry.path();
        }
    }
}

// "LinkToAFileNotMadeYet" saves through a dangling link, so the save must create the file at the
// link's target without replacing the link.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveThroughLink,
    testing::Values(LinkCase{"RelativeLinkIntoAnotherFolder", "../dotfiles/vantrel.ini",
                             "dotfiles/vantrel.ini", true},
                    LinkCase{"LinkToALink", "hop.ini", "dotfiles/vantrel.ini", true,
                             "../dotfiles/vantrel.ini"},
                    LinkCase{"LinkToAFileNotMadeYet", "../dotfiles/vantrel.ini",
                             "dotfiles/vantrel.ini", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SaveSettings, AbsoluteLinkIsFollowed) {
    TempDir folder;
    writeText(folder.path() / "real.ini", "[Settings]\n");
    fs::create_symlink(folder.path() / "real.ini", folder.path() / "vantrel.ini");
    saveSettings(folder / "vantrel.ini", Settings{});
    EXPECT_TRUE(fs::is_symlink(folder.path() / "vantrel.ini"));
    // Saving default Settings writes "disable" as "1" into the file the absolute link leads to.
    EXPECT_EQ(IniFile::load(folder / "real.ini").readString("Settings", "disable"), "1");
}

TEST(SaveSettings, LinkLoopIsAWriteError) {
    TempDir folder;
    fs::create_symlink("b.ini", folder.path() / "vantrel.ini");
    fs::create_symlink("vantrel.ini", folder.path() / "b.ini");
    try {
        saveSettings(folder / "vantrel.ini", Settings{});
        FAIL() << "a save through a loop of links must fail";
    } catch (const SettingsWriteError& e) {
        // The error message names the path given to saveSettings, not any target of the loop.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder / "vantrel.ini");
    }
    // Only the two links remain, so the failed save left no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST(SaveSettings, ReadOnlyFileIsAWriteErrorAndStaysAsItWas) {
    // The folder takes new files, so replacing the file would work: the
    // read-only state must stop it, for root as well.
    TempDir folder;
    const std::string before = "[Settings]\nTimer=300\n";
    writeText(folder.path() / "real.ini", before);
    fs::permissions(folder.path() / "real.ini", fs::perms(0444));
    fs::create_symlink("real.ini", folder.path() / "linked.ini");
    // Both the direct path and the link to it must fail. Each error names the path that was passed
    // in.
    for (const char* name : {"real.ini", "linked.ini"}) {
        try {
            saveSettings(folder / name, Settings{});
            ADD_FAILURE() << name << ": a read-only file must not be replaced";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder / name);
        }
    }
    EXPECT_EQ(readText(folder.path() / "real.ini"), before);
    // Contents, mode and the count of two entries must all be as before, so no part of a save
    // happened.
    EXPECT_EQ(permissions(folder.path() / "real.ini"), 0444u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

} // namespace
