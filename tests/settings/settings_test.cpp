// SPDX-License-Identifier: MIT
#include "settings/settings.h"

#include "settings/ini_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using namespace vantrel::settings;
using vantrel::test::readText;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

// One row of the action table: the text placed under a "[Settings]" header, and the Action
// loadSettings must report for it, where std::nullopt means no action at all.
struct OutcomeCase {
    const char* name;
    const char* keys; // lines of the "Settings" section
    std::optional<ProcessingAction> expected;
};

// Each test instance gets its own TempDir, so the ini file written by one row is never seen by
// another.
class ActionOutcome : public testing::TestWithParam<OutcomeCase> {
protected:
    TempDir folder;
};

// Builds a file from the row's keys alone and compares only the loaded Action with the row's
// expectation.
TEST_P(ActionOutcome, LastActionKeyReadingTrueWins) {
    const OutcomeCase& c = GetParam();
    const fs::path ini = folder.path() / "vantrel.ini";
    writeText(ini, std::string("[Settings]\n") + c.keys);
    EXPECT_EQ(loadSettings(ini.string()).Action, c.expected);
}

// Rows are judged in key order Convert, Convertmove, move, disable, where the later true key wins.
// For example, Convert=1 with move=1 and disable=0 gives Move. Leaving disable out, or giving it
// an unreadable value such as "no", keeps its true default and gives Disabled. Key names match in
// any letter case ("convertMOVE", "DISABLE"). The last lambda names each instance after the row's
// name field.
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
    [](const auto& row) { return std::string(row.param.name); });

// Runs the same checks twice, first with no file at all and then with a file of unparseable bytes,
// and both passes must give the listed defaults.
TEST(LoadSettings, MissingOrGarbledFileGivesTheDefaults) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    // The missing-file pass has to come first, because the garbled pass creates the file and it is
    // never removed.
    for (const bool garbled : {false, true}) {
        if (garbled) {
            // The byte count is passed explicitly because the text begins with a zero byte, which
            // would otherwise end the string before anything is written.
            writeText(ini, std::string("\0\xff\xfe[[[==\n\x01", 10));
        }
        const Settings s = loadSettings(ini.string());
        EXPECT_EQ(s.UtFolder, "");
        EXPECT_EQ(s.CopyScreenshotsFolder, "");
        EXPECT_EQ(s.TimerInterval, 250);
        EXPECT_EQ(s.JpgCompression, 25);
        EXPECT_FALSE(s.StartupMinimized);
        EXPECT_EQ(s.Action, ProcessingAction::Disabled);
        EXPECT_TRUE(s.FirstRun);
        EXPECT_TRUE(s.Notify);
    }
    // After both loads the file still holds exactly the bytes written, so loadSettings only reads.
    EXPECT_EQ(readText(ini), std::string("\0\xff\xfe[[[==\n\x01", 10)) << "loading never writes";
}

// Rows trace the ranges. Timer=0 becomes 1 and 10000 becomes 9999, so Timer is held to 1..9999.
// Compression -3 becomes 0 and 150 becomes 100, so it is held to 0..100. The unparseable "abc" and
// the empty value fall back to 250 and 25, while "$64" must load as 100.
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
    // Each pass overwrites the same file, so only the current row's keys are present when it is
    // loaded.
    for (const auto& row : rows) {
        writeText(ini, std::string("[Settings]\nTimer=") + row.timer +
                           "\nCompression=" + row.compression + "\n");
        const Settings s = loadSettings(ini.string());
        EXPECT_EQ(s.TimerInterval, row.expectedTimer) << row.timer;
        EXPECT_EQ(s.JpgCompression, row.expectedCompression) << row.compression;
    }
}

// Saving where no file exists must produce one section with eleven keys in this fixed order. Flags
// are written as 1 or 0. ConvertMove sets Convertmove=1 and leaves the other three action keys at
// 0.
TEST(SaveSettings, FreshFileHoldsTheElevenKeysInOrder) {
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
    s.Notify = false;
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
                             "firstrun=0\n"
                             "Notify=0\n");
    // Exactly one entry, the settings file itself, may remain in the folder after the save.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside the settings";
}

// The matching section header is found despite its spaces and letter case. Known keys are
// rewritten in place as key=value while keeping the file's own spelling, such as "timer" and
// "convert". Unknown keys, comments and other sections stay untouched. Keys not yet present are
// appended at the end of that section, ahead of its blank line.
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
    // With no action, all four action keys are written as 0, so the existing "convert=1" becomes
    // "convert=0".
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
                             "Notify=1\n"
                             "\n"
                             "[Other]\n"
                             "x=y\n");
}

// Three passes cover two single actions and no action. Notify is tied to the action being absent,
// so both flag values are exercised. Paths with spaces or a trailing separator must come back
// unchanged.
TEST(SaveSettings, RoundTripsEveryValue) {
    TempDir folder;
    const fs::path ini = folder.path() / "vantrel.ini";
    for (const auto action :
         {std::optional(ProcessingAction::Convert), std::optional(ProcessingAction::Move),
          std::optional<ProcessingAction>()}) {
        const bool notify = !action.has_value();
        Settings s;
        s.UtFolder = "/games/UT 2004/";
        s.CopyScreenshotsFolder = "/shots with spaces";
        s.TimerInterval = 1234;
        s.JpgCompression = 100;
        s.StartupMinimized = true;
        s.Action = action;
        s.FirstRun = false;
        s.Notify = notify;
        saveSettings(ini.string(), s);
        const Settings back = loadSettings(ini.string());
        EXPECT_EQ(back.UtFolder, s.UtFolder);
        EXPECT_EQ(back.CopyScreenshotsFolder, s.CopyScreenshotsFolder);
        EXPECT_EQ(back.TimerInterval, s.TimerInterval);
        EXPECT_EQ(back.JpgCompression, s.JpgCompression);
        EXPECT_EQ(back.StartupMinimized, s.StartupMinimized);
        EXPECT_EQ(back.Action, s.Action);
        EXPECT_EQ(back.FirstRun, s.FirstRun);
        EXPECT_EQ(back.Notify, s.Notify);
    }
}

// Same shape as OutcomeCase, but the expectation is the Notify flag alone.
struct NotifyCase {
    const char* name;
    const char* keys; // lines of the "Settings" section
    bool expected;
};

class NotifyKey : public testing::TestWithParam<NotifyCase> {
protected:
    TempDir folder;
};

TEST_P(NotifyKey, ReadsAsAFlagThatDefaultsToOn) {
    const NotifyCase& c = GetParam();
    const fs::path ini = folder.path() / "vantrel.ini";
    writeText(ini, std::string("[Settings]\n") + c.keys);
    EXPECT_EQ(loadSettings(ini.string()).Notify, c.expected);
}

// Notify reads false only for 0. It stays true when the key is missing or its value cannot be
// read, as with "off", and the key name matches in any letter case.
INSTANTIATE_TEST_SUITE_P(Cases, NotifyKey,
                         testing::Values(NotifyCase{"MissingKeyIsOn", "firstrun=0\n", true},
                                         NotifyCase{"ZeroSilencesTheNotes", "Notify=0\n", false},
                                         NotifyCase{"OneIsOn", "Notify=1\n", true},
                                         NotifyCase{"LetterCaseDoesNotMatter", "NOTIFY=0\n", false},
                                         NotifyCase{"UnreadableValueKeepsTheDefault",
                                                    "Notify=off\n", true}),
                         [](const auto& row) { return std::string(row.param.name); });

// A regular file where the parent folder should be makes the save fail. The message must be
// "Unable to write to " followed by the path exactly as passed. The blocking file keeps its
// content and no other entry appears.
TEST(SaveSettings, UnwritablePlaceReportsThePathAndCreatesNothing) {
    TempDir folder;
    writeText(folder.path() / "not-a-folder", "x");
    const fs::path ini = folder.path() / "not-a-folder" / "vantrel.ini";
    try {
        saveSettings(ini.string(), Settings{});
        // FAIL() returns from the test at once, so reaching it means saveSettings returned
        // normally.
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
    // The directory and its content survive the failed save, and no second entry appears beside
    // it.
    EXPECT_EQ(readText(ini / "inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// The settings path is the full executable path with ".ini" appended, even for a file at the root.
TEST(SettingsPath, SitsBesideTheExecutable) {
    EXPECT_EQ(settingsPathFor("/opt/vantrel/bin/vantrel"), "/opt/vantrel/bin/vantrel.ini");
    EXPECT_EQ(settingsPathFor("/vantrel"), "/vantrel.ini");
}

// ------------------------------------------------ files edited by hand

struct HandEditedCase {
    // stored is the raw content written to disk before loading.
    const char* name;
    std::string stored;
    std::string mark; // how the saved file starts
};

// Builds UTF-16 bytes for ASCII text: a two-byte mark, then each character paired with a zero byte
// in the chosen order. For example, "A" gives FF FE 41 00 little-endian and FE FF 00 41
// big-endian.
std::string utf16(std::string_view ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// Each line ends in "\r\r\n", so both carriage returns have to be stripped from values. The keys
// give UtFolder, Timer 500 and the Convert action.
constexpr std::string_view kHandEdited = "[Settings]\r\r\nUT 2004 Folder=/games/ut\r\r\n"
                                         "Timer=500\r\r\nConvert=1\r\r\ndisable=0\r\r\n";

class HandEditedFile : public testing::TestWithParam<HandEditedCase> {};

// Loads the stored form, then changes Compression and saves. The saved file must keep the original
// mark and line endings, and still load back both the old values and the new one.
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

// Four stored forms: UTF-8 with its three-byte mark, plain bytes with doubled carriage returns,
// and UTF-16 in both byte orders. Each saved file must begin again with its own mark and the
// "[Settings]\r\r\n" header line.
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
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
