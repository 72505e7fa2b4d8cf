// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include "watch/processing.h"
#include "watch/watch_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Folder and file names beyond any one ANSI code page (a Cyrillic or Japanese
// user name on a Western system) work like any other.
namespace vantrel::watch::test {
namespace {

using settings::ProcessingAction;
using vantrel::test::fromUtf8;
using vantrel::test::utf8;

// The names are written as UTF-8 escapes, so the test does not depend on how the source file is
// encoded.
const std::string kCyrillic = "\xd0\x98\xd0\xb3\xd1\x80\xd0\xbe\xd0\xba";         // Игрок
const std::string kJapanese = "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\xe5\x86\x99"; // ゲーム写
// The screenshot name mixes both scripts and a space, so every path built from it holds characters
// that no one ANSI code page covers.
const std::string kShot = kJapanese + " " + kCyrillic + ".bmp";

class UnicodePaths : public testing::TestWithParam<ProcessingAction> {
protected:
    // SetUp builds temp/<Cyrillic>/UT2004 <Japanese> with System/UT2004.exe and ScreenShots, plus
    // a copy folder beside it. It then gives the host both paths as UTF-8 text.
    void SetUp() override {
        // Each path is built as UTF-8 text and converted once with fromUtf8, so host.ut and
        // host.copy hold the same text the fs::path values were made from.
        const std::string user = utf8(temp.path()) + "/" + kCyrillic;
        game = fromUtf8(user + "/UT2004 " + kJapanese);
        copyTo = fromUtf8(user + "/" + kJapanese);
        fs::create_directories(game / "System");
        writeBytes(game / "System" / "UT2004.exe", Bytes{'M', 'Z'});
        fs::create_directory(game / "ScreenShots");
        fs::create_directory(copyTo);
        host.action = GetParam();
        host.ut = utf8(game);
        host.copy = utf8(copyTo);
    }

    vantrel::test::TempDir temp;
    fs::path game;
    fs::path copyTo;
    ScriptedHost host;
};

TEST_P(UnicodePaths, GameThatClosedHasItsScreenshotsHandled) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = bmpFile(makePicture(24, 16, 1));
    writeBytes(game / "ScreenShots" / fromUtf8(kShot), bmp);
    WatchCycle cycle(host);
    // Present and then absent, so the second tick sees the game close and runs the action once.
    host.windows = {true, false};

    cycle.TimerTimer();
    cycle.TimerTimer();

    EXPECT_FALSE(cycle.GameWasRunning);
    // Every recorded host call is searched for the word warning and printed if it has it, so any
    // warning raised during the run fails the test.
    for (const std::string& call : host.calls) {
        EXPECT_EQ(call.find("warning"), std::string::npos) << call;
    }
    // Convert writes the JPEG beside the source in ScreenShots. ConvertMove writes it to the copy
    // folder under jpegName. Move keeps the .bmp name in the copy folder.
    const fs::path target = (action == ProcessingAction::Convert ? game / "ScreenShots" : copyTo) /
                            fromUtf8(action == ProcessingAction::Move ? kShot : jpegName(kShot));
    // The source must be gone for all three actions, Convert included.
    EXPECT_FALSE(fs::exists(game / "ScreenShots" / fromUtf8(kShot)));
    ASSERT_TRUE(fs::exists(target)) << utf8(target);
    if (action == ProcessingAction::Move) {
        EXPECT_EQ(readBytes(target), bmp);
    } else {
        // JPEG is lossy, so the decoded picture is compared by its mean difference from the
        // original, which must stay under 12.0, instead of byte for byte.
        EXPECT_LT(meanDifference(decodeJpeg(readBytes(target)), makePicture(24, 16, 1)), 12.0);
    }
}

// Only the three actions that write a target are run; Disabled handles nothing.
INSTANTIATE_TEST_SUITE_P(Actions, UnicodePaths,
                         testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove,
                                         ProcessingAction::Move),
                         [](const auto& row) { return actionName(row.param); });

} // namespace
} // namespace vantrel::watch::test
