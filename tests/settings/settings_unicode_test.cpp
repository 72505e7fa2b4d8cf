// SPDX-License-Identifier: MIT
#include "settings/settings.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Folder names beyond any one ANSI code page (a Cyrillic or Japanese user name
// on a Western system), in the settings and in the settings file's own path.
namespace {

namespace fs = std::filesystem;
using namespace vantrel::settings;
using vantrel::test::fromUtf8;
using vantrel::test::readText;
using vantrel::test::TempDir;
using vantrel::test::utf8;

const std::string kCyrillic = "\xd0\x98\xd0\xb3\xd1\x80\xd0\xbe\xd0\xba";         // Игрок
const std::string kJapanese = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\xe5\x86\x99"; // ゲーム写

TEST(UnicodeNames, SurviveARoundTripAndAreStoredAsUtf8) {
    TempDir folder;
    const std::string beside = utf8(folder.path()) + "/" + kCyrillic;
    fs::create_directory(fromUtf8(beside));
    const std::string ini = beside + "/vantrel.ini";
    Settings s;
    s.UtFolder = "C:\\Users\\" + kCyrillic + "\\UT2004";
    s.CopyScreenshotsFolder = "D:\\" + kJapanese;
    s.Action = ProcessingAction::ConvertMove;
    saveSettings(ini, s);

    const Settings back = loadSettings(ini);
    EXPECT_EQ(back.UtFolder, s.UtFolder);
    EXPECT_EQ(back.CopyScreenshotsFolder, s.CopyScreenshotsFolder);
    EXPECT_EQ(back.Action, s.Action);
    const std::string text = readText(fromUtf8(ini));
    EXPECT_NE(text.find("UT 2004 Folder=C:\\Users\\" + kCyrillic + "\\UT2004"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Screenshot Folder=D:\\" + kJapanese), std::string::npos) << text;
}

} // namespace
