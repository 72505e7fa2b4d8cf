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

struct OutcomeCase {
    const char* name;
    const char* keys; // lines of the "Settings" section
    std::optional<ProcessingAction> expected;
};

class ActionOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    TempDir folder;
};

TEST_P(ActionOutcome, LastActionKeyReadingTrueWins) {
    const OutcomeCase& c = GetParam();
    const fs::path ini = folder.path() / "vantrel.ini";
    writeText(ini, std::string("[Settings]\n") + c.keys);
    EXPECT_EQ(loadSettings(ini.string()).Action, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionOutcome,
    testing::Values(
        OutcomeCase{"NoActionKeysMeansDisabled", "", ProcessingAction::Disabled},
        OutcomeCase{"OnlyConvert", "Convert=1\ndisable=0\n", ProcessingAction::Convert},
        OutcomeCase{"ConvertWithoutDisableKeyIsDisabled", "Convert=1\n",
                    ProcessingAction::Disabled},
        OutcomeCase{"AllFourIsDisabled", "Convert=1\nConvertmove=1\nmove=1\ndisable=1\n",
                    ProcessingAction::Disabled},
        OutcomeCase{"ConvertAndMoveIsMove", "Convert=1\nmove=1\ndisable=0\n",
                    ProcessingAction::Move},
        OutcomeCase{"ConvertMoveOnly", "convertMOVE=1\nDISABLE=0\n", ProcessingAction::ConvertMove},
        OutcomeCase{"AllFalseIsNone", "Convert=0\nConvertmove=0\nmove=0\ndisable=0\n",
                    std::nullopt},
        OutcomeCase{"UnreadableDisableKeepsItsTrueDefault", "Convert=1\ndisable=no\n",
                    ProcessingAction::Disabled}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadSettings, MissingOrGarbledFileGivesTheDefaults) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    for (const bool garbled : {false, true}) {
        if (garbled)
            writeText(ini, std::string("\0\xff\xfe[[[==\n\x01", 10));
        const Settings s = loadSettings(ini.string());
        EXPECT_EQ(s.UtFolder, "");
        EXPECT_EQ(s.CopyScreenshotsFolder, "");
        EXPECT_EQ(s.TimerInterval, 250);
        EXPECT_EQ(s.JpgCompression, 25);
        EXPECT_FALSE(s.StartupMinimized);
        EXPECT_EQ(s.Action, ProcessingAction::Disabled);
        EXPECT_TRUE(s.FirstRun);
    }
    EXPECT_EQ(readText(ini), std::string("\0\xff\xfe[[[==\n\x01", 10)) << "loading never writes";
}

TEST(LoadSettings, ClampsIntervalAndCompressionLikeTheControls) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    const struct {
        const char* timer;
        const char* compression;
        int expectedTimer;
        int expectedCompression;
    } rows[] = {{"0", "-3", 1, 0},
                {"10000", "150", 9999, 100},
                {"-5", "$64", 1, 100},
                {"9999", "0", 9999, 0},
                {"abc", "", 250, 25}};
    for (const auto& row : rows) {
        writeText(ini, std::string("[Settings]\nTimer=") + row.timer +
                           "\nCompression=" + row.compression + "\n");
        const Settings s = loadSettings(ini.string());
        EXPECT_EQ(s.TimerInterval, row.expectedTimer) << row.timer;
        EXPECT_EQ(s.JpgCompression, row.expectedCompression) << row.compression;
    }
}

TEST(SaveSettings, FreshFileHoldsTheTenKeysInOrder) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    Settings s;
    s.UtFolder = "/home/player/ut2004";
    s.CopyScreenshotsFolder = "";
    s.TimerInterval = -20; // saved as held, not clamped
    s.JpgCompression = 40;
    s.StartupMinimized = true;
    s.Action = ProcessingAction::ConvertMove;
    s.FirstRun = false;
    saveSettings(ini.string(), s);
    EXPECT_EQ(readText(ini), "[Settings]\n"
                             "UT 2004 Folder=/home/player/ut2004\n"
                             "Screenshot Folder=\n"
                             "Timer=-20\n"
                             "Compression=40\n"
                             "Minimized=1\n"
                             "Convert=0\n"
                             "Convertmove=1\n"
                             "move=0\n"
                             "disable=0\n"
                             "firstrun=0\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the settings";
}

TEST(SaveSettings, RewritesKeysInPlaceAndKeepsEverythingElse) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    writeText(ini, "; kept comment\n"
                   "[Window]\n"
                   "Left = 10\n"
                   "\n"
                   "[ SETTINGS ]\n"
                   "  timer =  7\n"
                   "custom = keep me\n"
                   "convert=1\n"
                   "\n"
                   "[Other]\n"
                   "x=y\n");
    Settings s;
    s.TimerInterval = 300;
    s.Action = std::nullopt;
    saveSettings(ini.string(), s);
    EXPECT_EQ(readText(ini), "; kept comment\n"
                             "[Window]\n"
                             "Left = 10\n"
                             "\n"
                             "[ SETTINGS ]\n"
                             "timer=300\n"
                             "custom = keep me\n"
                             "convert=0\n"
                             "UT 2004 Folder=\n"
                             "Screenshot Folder=\n"
                             "Compression=25\n"
                             "Minimized=0\n"
                             "Convertmove=0\n"
                             "move=0\n"
                             "disable=0\n"
                             "firstrun=1\n"
                             "\n"
                             "[Other]\n"
                             "x=y\n");
}

TEST(SaveSettings, RoundTripsEveryValue) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    for (const auto action :
         {std::optional(ProcessingAction::Convert), std::optional(ProcessingAction::Move),
          std::optional<ProcessingAction>()}) {
        Settings s;
        s.UtFolder = "/games/UT 2004/";
        s.CopyScreenshotsFolder = "/shots with spaces";
        s.TimerInterval = 1234;
        s.JpgCompression = 100;
        s.StartupMinimized = true;
        s.Action = action;
        s.FirstRun = false;
        saveSettings(ini.string(), s);
        const Settings back = loadSettings(ini.string());
        EXPECT_EQ(back.UtFolder, s.UtFolder);
        EXPECT_EQ(back.CopyScreenshotsFolder, s.CopyScreenshotsFolder);
        EXPECT_EQ(back.TimerInterval, s.TimerInterval);
        EXPECT_EQ(back.JpgCompression, s.JpgCompression);
        EXPECT_EQ(back.StartupMinimized, s.StartupMinimized);
        EXPECT_EQ(back.Action, s.Action);
        EXPECT_EQ(back.FirstRun, s.FirstRun);
    }
}

TEST(SaveSettings, UnwritablePlaceReportsThePathAndCreatesNothing) {
    TempDir folder;
    writeText(folder.path() / "not-a-folder", "x");
    const fs::path ini = folder.path() / "not-a-folder" / "vantrel.ini";
    try {
        saveSettings(ini.string(), Settings{});
        FAIL() << "a save under a regular file must fail";
    } catch (const SettingsWriteError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.string());
    }
    EXPECT_EQ(readText(folder.path() / "not-a-folder"), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SaveSettings, FailedSaveLeavesTheOldFileWhole) {
    TempDir folder;
    // A folder in the settings file's place cannot be replaced by a file.
    const fs::path ini = folder.path() / "vantrel.ini";
    fs::create_directory(ini);
    writeText(ini / "inside", "kept");
    EXPECT_THROW(saveSettings(ini.string(), Settings{}), SettingsWriteError);
    EXPECT_EQ(readText(ini / "inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST(SaveSettings, NextSaveRemovesWhatAKilledSaveLeft) {
    TempDir folder;
    const std::string ini = folder / "vantrel.ini";
    saveSettings(ini, Settings{});
    const std::string saved = readText(ini);

    // A save killed once its temporary file is written in full.
    const pid_t child = ::fork();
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
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readText(ini), saved);
    ASSERT_EQ(folderContents(folder.path()).size(), 2u);
    writeText(folder.path() / ".vantrel.ini.a8Bc2D", "another program's");

    Settings next;
    next.TimerInterval = 4321;
    saveSettings(ini, next);

    EXPECT_EQ(loadSettings(ini).TimerInterval, 4321);
    const auto contents = folderContents(folder.path());
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents.count(".vantrel.ini.a8Bc2D"), 1u);
    EXPECT_EQ(contents.count("vantrel.ini"), 1u);
}

TEST(SettingsPath, SitsBesideTheExecutable) {
    EXPECT_EQ(settingsPathFor("/opt/vantrel/bin/vantrel"), "/opt/vantrel/bin/vantrel.ini");
    EXPECT_EQ(settingsPathFor("/vantrel"), "/vantrel.ini");
}

// ------------------------------------------------- which settings file is used

constexpr const char* kExecutable = "/opt/vantrel/bin/vantrel";
constexpr const char* kBeside = "/opt/vantrel/bin/vantrel.ini";
constexpr const char* kUserFile = "/home/player/.config/vantrel/vantrel.ini";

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
    [](const auto& info) { return std::string(info.param.name); });

enum class Beside { NoFile, WritableFile, ReadOnlyFile, UnderARegularFile };
enum class Expected { Beside, XdgFile, HomeConfigFile };

struct LocateCase {
    const char* name;
    Beside beside;
    std::optional<std::string> xdgConfigHome; // "<tmp>" stands for the test folder
    Expected expected;
};

class LocateSettings : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateSettings, AsksTheSystemAndChooses) {
    const LocateCase& c = GetParam();
    TempDir folder;
    std::optional<std::string> xdg = c.xdgConfigHome;
    if (xdg && xdg->starts_with("<tmp>"))
        xdg->replace(0, 5, folder.path().string());
    const ScopedEnv xdgEnv("XDG_CONFIG_HOME", xdg);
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
        executable = folder / "installed/vantrel";
        break;
    }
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
    [](const auto& info) { return std::string(info.param.name); });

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
    const char* hop = nullptr; // where a second link, "bin/hop.ini", points
};

class SaveThroughLink : public testing::TestWithParam<LinkCase> {};

TEST_P(SaveThroughLink, ReplacesTheFileTheLinkLeadsToAndKeepsTheLink) {
    const LinkCase& c = GetParam();
    TempDir folder;
    fs::create_directory(folder.path() / "bin");
    fs::create_directory(folder.path() / "dotfiles");
    if (c.existsBefore)
        writeText(folder.path() / c.realFile, "; mine\n[Settings]\nTimer=300\n");
    if (c.hop != nullptr)
        fs::create_symlink(c.hop, folder.path() / "bin/hop.ini");
    const fs::path link = folder.path() / "bin/vantrel.ini";
    fs::create_symlink(c.linkTarget, link);

    Settings s;
    s.TimerInterval = 1234;
    saveSettings(link.string(), s);

    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
    const IniFile saved = IniFile::load((folder.path() / c.realFile).string());
    EXPECT_EQ(saved.readInteger("Settings", "Timer", 0), 1234);
    EXPECT_EQ(loadSettings(link.string()).TimerInterval, 1234);
    if (c.existsBefore) {
        EXPECT_TRUE(readText(folder.path() / c.realFile).starts_with("; mine\n"));
    }
    for (const char* sub : {"bin", "dotfiles"}) {
        for (const auto& entry : fs::directory_iterator(folder.path() / sub))
            EXPECT_FALSE(entry.path().filename().string().starts_with("."))
                << "temporary left: " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveThroughLink,
    testing::Values(LinkCase{"RelativeLinkIntoAnotherFolder", "../dotfiles/vantrel.ini",
                             "dotfiles/vantrel.ini", true},
                    LinkCase{"LinkToALink", "hop.ini", "dotfiles/vantrel.ini", true,
                             "../dotfiles/vantrel.ini"},
                    LinkCase{"LinkToAFileNotMadeYet", "../dotfiles/vantrel.ini",
                             "dotfiles/vantrel.ini", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveSettings, AbsoluteLinkIsFollowed) {
    TempDir folder;
    writeText(folder.path() / "real.ini", "[Settings]\n");
    fs::create_symlink(folder.path() / "real.ini", folder.path() / "vantrel.ini");
    saveSettings(folder / "vantrel.ini", Settings{});
    EXPECT_TRUE(fs::is_symlink(folder.path() / "vantrel.ini"));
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
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder / "vantrel.ini");
    }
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
    for (const char* name : {"real.ini", "linked.ini"}) {
        try {
            saveSettings(folder / name, Settings{});
            ADD_FAILURE() << name << ": a read-only file must not be replaced";
        } catch (const SettingsWriteError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + folder / name);
        }
    }
    EXPECT_EQ(readText(folder.path() / "real.ini"), before);
    EXPECT_EQ(permissions(folder.path() / "real.ini"), 0444u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

// ------------------------------------------------ files edited by hand

struct HandEditedCase {
    const char* name;
    std::string stored;
    std::string mark; // how the saved file starts
};

std::string utf16(std::string_view ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

constexpr std::string_view kHandEdited = "[Settings]\r\r\nUT 2004 Folder=/games/ut\r\r\n"
                                         "Timer=500\r\r\nConvert=1\r\r\ndisable=0\r\r\n";

class HandEditedFile : public testing::TestWithParam<HandEditedCase> {};

TEST_P(HandEditedFile, GivesItsValuesAndIsSavedInItsOwnForm) {
    const HandEditedCase& c = GetParam();
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    writeText(ini, c.stored);
    Settings s = loadSettings(ini.string());
    EXPECT_EQ(s.UtFolder, "/games/ut") << "no carriage return may stay in a value";
    EXPECT_EQ(s.TimerInterval, 500);
    EXPECT_EQ(s.Action, ProcessingAction::Convert);

    s.JpgCompression = 60;
    saveSettings(ini.string(), s);
    const std::string saved = readText(ini);
    EXPECT_TRUE(saved.starts_with(c.mark));
    const Settings back = loadSettings(ini.string());
    EXPECT_EQ(back.UtFolder, "/games/ut");
    EXPECT_EQ(back.JpgCompression, 60);
    EXPECT_EQ(back.Action, ProcessingAction::Convert);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandEditedFile,
    testing::Values(HandEditedCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF" + std::string(kHandEdited),
                                   "\xEF\xBB\xBF[Settings]\r\r\n"},
                    HandEditedCase{"DoubledCarriageReturns", std::string(kHandEdited),
                                   "[Settings]\r\r\n"},
                    HandEditedCase{"Utf16LittleEndian", utf16(kHandEdited, false),
                                   utf16("[Settings]\r\r\n", false)},
                    HandEditedCase{"Utf16BigEndian", utf16(kHandEdited, true),
                                   utf16("[Settings]\r\r\n", true)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
