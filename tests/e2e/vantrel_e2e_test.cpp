// SPDX-License-Identifier: MIT
// The real program on its own X server, driven as a person would: through its
// windows, its tray icon and its menu. Each test runs a copy of the executable in a
// folder of its own, since the settings file lives beside the executable.

#include "e2e/vantrel_on_a_desktop.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vantrel::e2e::eventually;
using vantrel::e2e::kDeadline;
using vantrel::e2e::settingsKeys;
using vantrel::e2e::SettingsKeys;
using vantrel::e2e::valueOf;
using vantrel::e2e::VantrelOnADesktop;
using vantrel::test::ChildOptions;
using vantrel::test::ChildProcess;
using vantrel::test::readText;
using vantrel::test::writeText;

namespace {

constexpr std::uint32_t kKeyReturn = 0xff0d;

// Width and height from the baseline frame header of a JPEG file; nothing when
// the file is no baseline JPEG.
std::optional<std::pair<int, int>> baselineJpegSize(const fs::path& file) {
    const std::string data = readText(file);
    if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xff ||
        static_cast<unsigned char>(data[1]) != 0xd8) {
        return std::nullopt;
    }
    std::size_t at = 2;
    while (at + 9 < data.size() && static_cast<unsigned char>(data[at]) == 0xff) {
        const auto marker = static_cast<unsigned char>(data[at + 1]);
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(data[i]); };
        const std::size_t length = byte(at + 2) << 8 | byte(at + 3);
        if (marker == 0xc0) {
            return std::pair{byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        }
        if (marker >= 0xc1 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
            marker != 0xcc) {
            return std::nullopt; // another kind of frame
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::vector<fs::path> filesWithExtension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == extension) {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST_F(VantrelOnADesktop, FirstStartShowsTheWindowAndTheFirstRunNotice) {
    startTray();
    ChildProcess& vantrel = startVantrel();

    const auto notice = awaitWindow("First Run");
    ASSERT_TRUE(notice) << "no first-run notice";
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window) << "the options window is not shown";
    EXPECT_TRUE(trayIcons().empty()) << "the tray icon is up beside the window";
    EXPECT_FALSE(fs::exists(settingsFile())) << "the settings file was written at the start";

    desktop_->close(*notice);
    ASSERT_TRUE(awaitNoWindow("First Run"));
    EXPECT_TRUE(desktop_->viewable(*window));

    // The end of the desktop session ends the program as Exit does: the settings are saved.
    vantrel.signal(SIGTERM);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
    const auto keys = settingsKeys(settingsFile());
    EXPECT_EQ(keys.size(), vantrel::test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "firstrun"), "0");
}

TEST_F(VantrelOnADesktop, ExitFromTheTrayMenuSavesEveryKey) {
    startTray();
    // Keys the program writes are replaced where they stand; missing ones are added.
    const SettingsKeys given = {{"firstrun", "0"},  {"UT 2004 Folder", "/games/ut2004"},
                                {"Timer", "700"},   {"Compression", "40"},
                                {"Minimized", "1"}, {"disable", "1"}};
    writeSettings(given);
    ChildProcess& vantrel = startVantrel();

    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon after a minimised start";
    EXPECT_TRUE(desktop_->windowsTitled("Vantrel").empty())
        << "the window shows at a minimised start";

    pickFromTrayMenu(*icon, 2);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
    EXPECT_TRUE(trayIcons().empty());
    const auto keys = settingsKeys(settingsFile());
    EXPECT_EQ(keys.size(), vantrel::test::kSavedKeyCount);
    EXPECT_EQ(keys, vantrel::test::savedUnchanged(given));
}

TEST_F(VantrelOnADesktop, LeftClickOnTheTrayIconShowsTheWindowAndClosingGoesBack) {
    startTray();
    writeSettings("disable", true, "");
    ChildProcess& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    ASSERT_TRUE(clickUntil(*icon, 1, [&] { return !desktop_->windowsTitled("Vantrel").empty(); }))
        << "a left click did not show the window";
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);
    EXPECT_TRUE(eventually([&] { return trayIcons().empty(); })) << "icon and window are both up";

    desktop_->close(*window);
    EXPECT_TRUE(awaitTrayIcon()) << "closing the window did not bring the icon back";
    EXPECT_TRUE(awaitNoWindow("Vantrel"));
    EXPECT_FALSE(vantrel.waitFor(0ms));
}

// The game saves its screenshots as BMP files before patch 3374 and as PNG files from it on.
class ScreenshotFormat : public VantrelOnADesktop,
                         public ::testing::WithParamInterface<std::string> {};

TEST_P(ScreenshotFormat, MinimisedStartConvertsTheScreenshotsOnceTheGameCloses) {
    const std::string format = GetParam();
    const std::string extension = "." + format;
    startTray();
    const fs::path game = root_ / "UT2004";
    writeSettings("Convert", true, game.string());
    ChildProcess& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    ChildOptions gameOptions;
    gameOptions.environment = {{"DISPLAY", x_->display()}};
    gameOptions.pipeStdout = true;
    ChildProcess& fakeGame =
        start({FAKE_UT2004, game.string(), "--shots", "3", "--size", "320x240", "--format", format},
              gameOptions);
    ASSERT_EQ(fakeGame.readLine(kDeadline), "ready");
    const fs::path shots = game / "ScreenShots";
    ASSERT_EQ(filesWithExtension(shots, extension).size(), 3U);

    // Several ticks of the 500 ms timer see the game running before it closes.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(filesWithExtension(shots, ".jpg").empty()) << "converted while the game runs";
    const auto gameWindows = desktop_->windowsOfInstance("ut2004.exe");
    ASSERT_FALSE(gameWindows.empty());
    desktop_->close(gameWindows.front());
    ASSERT_EQ(fakeGame.readLine(kDeadline), "closed");

    ASSERT_TRUE(eventually([&] {
        return filesWithExtension(shots, ".jpg").size() == 3 &&
               filesWithExtension(shots, extension).empty();
    })) << format + " files were not replaced by JPEG files";
    for (const auto& jpeg : filesWithExtension(shots, ".jpg")) {
        EXPECT_EQ(baselineJpegSize(jpeg), (std::pair{320, 240})) << jpeg;
    }
    EXPECT_TRUE(desktop_->windowsTitled("Warning").empty());
    EXPECT_FALSE(vantrel.waitFor(0ms)) << "the program ended";
    // The run changed the icon's picture and tip in place: hiding and showing it again
    // would have given the tray a new icon window.
    EXPECT_EQ(awaitTrayIcon(), icon) << "the tray icon was replaced during the run";
}

INSTANTIATE_TEST_SUITE_P(Game, ScreenshotFormat, ::testing::Values("bmp", "png"),
                         [](const ::testing::TestParamInfo<std::string>& row) {
                             return row.param;
                         });

// The BMP files of the game's engine, rows without padding at the commonest
// laptop width, and a damaged one before them that must not hold them up.
TEST_F(VantrelOnADesktop, EngineBmpFilesAreConvertedPastADamagedOne) {
    startTray();
    const fs::path game = root_ / "UT2004";
    writeSettings("Convert", true, game.string());
    ChildProcess& vantrel = startVantrel();
    ASSERT_TRUE(awaitTrayIcon());
    const fs::path shots = game / "ScreenShots";
    fs::create_directories(shots);
    writeText(shots / "Shot00000.bmp", "BM, but nothing after it");

    ChildOptions gameOptions;
    gameOptions.environment = {{"DISPLAY", x_->display()}};
    gameOptions.pipeStdout = true;
    ChildProcess& fakeGame =
        start({FAKE_UT2004, game.string(), "--shots", "2", "--size", "1366x768", "--seconds", "2"},
              gameOptions);
    ASSERT_EQ(fakeGame.readLine(kDeadline), "ready");
    for (const auto& bmp : filesWithExtension(shots, ".bmp")) {
        if (bmp.filename() != "Shot00000.bmp") {
            EXPECT_EQ(fs::file_size(bmp), 54U + 1366U * 3U * 768U) << "not as the engine writes";
        }
    }
    ASSERT_EQ(fakeGame.readLine(kDeadline), "closed");

    ASSERT_TRUE(eventually([&] { return filesWithExtension(shots, ".jpg").size() == 2; }))
        << "the engine's BMP files were not converted";
    for (const auto& jpeg : filesWithExtension(shots, ".jpg")) {
        EXPECT_EQ(baselineJpegSize(jpeg), (std::pair{1366, 768})) << jpeg;
    }
    EXPECT_EQ(filesWithExtension(shots, ".bmp"), std::vector<fs::path>{shots / "Shot00000.bmp"});
    // The one left is told about once.
    const auto warning = awaitWindow("Warning");
    ASSERT_TRUE(warning) << "nothing said of the damaged file";
    desktop_->close(*warning);
    ASSERT_TRUE(awaitNoWindow("Warning"));
    EXPECT_FALSE(vantrel.waitFor(0ms)) << "the program ended";
}

// The native game of the 2026 installer, with no window any X server shows (a
// native Wayland window): Vantrel sees its process, and converts the
// screenshots in the player's own folder.
class NativeGame : public VantrelOnADesktop, public ::testing::WithParamInterface<bool> {};

TEST_P(NativeGame, WithoutAWindowIsWatchedByItsProcess) {
    const bool withX = GetParam();
    const fs::path game = root_ / "OldUnreal" / "UT2004";
    writeSettings("Convert", true, game.string());
    if (withX) {
        startTray();
    } else {
        // A Wayland session: no X display at all, and no tray Qt can use.
        environment_ = {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "offscreen"}};
    }
    ChildProcess& vantrel = startVantrel();
    if (withX) {
        ASSERT_TRUE(awaitTrayIcon());
    }

    ChildOptions gameOptions;
    gameOptions.environment = {{"HOME", home_.string()}};
    gameOptions.pipeStdout = true;
    ChildProcess& fakeGame = start({FAKE_UT2004, game.string(), "--native", "--no-window",
                                    "--shots", "3", "--size", "320x240", "--seconds", "3"},
                                   gameOptions);
    ASSERT_EQ(fakeGame.readLine(kDeadline), "ready");
    const fs::path shots = home_ / ".ut2004" / "ScreenShots";
    ASSERT_EQ(filesWithExtension(shots, ".bmp").size(), 3U);
    EXPECT_TRUE(desktop_->windowsOfInstance("UT2004").empty());
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(filesWithExtension(shots, ".jpg").empty()) << "converted while the game runs";
    ASSERT_EQ(fakeGame.readLine(kDeadline), "closed");

    ASSERT_TRUE(eventually([&] {
        return filesWithExtension(shots, ".jpg").size() == 3 &&
               filesWithExtension(shots, ".bmp").empty();
    })) << "the native game's screenshots were not converted";
    EXPECT_FALSE(vantrel.waitFor(0ms)) << "the program ended";
}

INSTANTIATE_TEST_SUITE_P(Sessions, NativeGame, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& row) {
                             return row.param ? std::string("X11") : std::string("Wayland");
                         });

// The README's "Try it in a minute", step by step, with the real programs and
// the stand-in game, as a person follows it.
TEST_F(VantrelOnADesktop, ReadmeWalkthroughDoesWhatItSays) {
    startTray();
    ChildOptions gameOptions;
    gameOptions.environment = {{"DISPLAY", x_->display()}};
    gameOptions.pipeStdout = true;
    const fs::path demo = home_ / "ut2004-demo";
    const fs::path shots = demo / "ScreenShots";

    // 1. The first start shows the options window and a first-run notice.
    ChildProcess& vantrel = startVantrel();
    const auto notice = awaitWindow("First Run");
    ASSERT_TRUE(notice);
    desktop_->close(*notice);
    ASSERT_TRUE(awaitNoWindow("First Run"));
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);

    // 2. A game folder, no screenshots yet; the stand-in quits after a second.
    ChildProcess& layOut =
        start({FAKE_UT2004, demo.string(), "--shots", "0", "--seconds", "1"}, gameOptions);
    ASSERT_EQ(exitCode(layOut.waitFor(kDeadline)), 0);

    // 3. The folder picked with the "..." button, its path typed into the
    // dialog; Convert chosen; the window closed, and Vantrel goes to the tray.
    const auto place = desktop_->geometry(*window);
    ASSERT_TRUE(place);
    desktop_->click(place->x + 348, place->y + 47, 1);
    const auto dialog = awaitWindow("Select the Unreal tournament 2004 Folder");
    ASSERT_TRUE(dialog) << "no folder dialog";
    desktop_->focus(*dialog);
    desktop_->type(demo.string());
    desktop_->key(kKeyReturn);
    ASSERT_TRUE(awaitNoWindow("Select the Unreal tournament 2004 Folder"));
    desktop_->click(place->x + 20, place->y + 312, 1);
    desktop_->close(*window);
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "closing the window did not go to the tray";

    // 4. "Play": five screenshots, and the game's window closed.
    const auto play = [&](const std::string& format) {
        ChildProcess& game =
            start({FAKE_UT2004, demo.string(), "--shots", "5", "--format", format}, gameOptions);
        ASSERT_EQ(game.readLine(kDeadline), "ready");
        std::this_thread::sleep_for(1s);
        const auto gameWindows = desktop_->windowsOfInstance("ut2004.exe");
        ASSERT_EQ(gameWindows.size(), 1U);
        desktop_->close(gameWindows.front());
        ASSERT_EQ(game.readLine(kDeadline), "closed");
    };
    play("bmp");

    // 5. Shot00001.jpg to Shot00005.jpg; the BMP files are gone. Then the
    // patched game's PNG files: Shot00001 (2).jpg and on.
    const auto namesThere = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(shots)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    std::vector<std::string> expected;
    for (int i = 1; i <= 5; ++i) {
        expected.push_back("Shot0000" + std::to_string(i) + ".jpg");
    }
    EXPECT_TRUE(eventually([&] { return namesThere() == expected; }))
        << "step 5 does not list Shot00001.jpg to Shot00005.jpg alone";
    play("png");
    for (int i = 1; i <= 5; ++i) {
        expected.push_back("Shot0000" + std::to_string(i) + " (2).jpg");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(eventually([&] { return namesThere() == expected; }))
        << "the PNG files did not become Shot00001 (2).jpg and on";
    EXPECT_TRUE(desktop_->windowsTitled("Warning").empty());

    // 6. Exit from the tray menu saves the settings.
    ASSERT_TRUE(eventually([&] { return desktop_->popupsOf("vantrel").empty(); }, 30s))
        << "the note after the run stays up";
    pickFromTrayMenu(*icon, 2);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
    const auto keys = settingsKeys(settingsFile());
    EXPECT_NE(std::find(keys.begin(), keys.end(),
                        std::pair<std::string, std::string>{"UT 2004 Folder", demo.string()}),
              keys.end());
    EXPECT_NE(
        std::find(keys.begin(), keys.end(), std::pair<std::string, std::string>{"Convert", "1"}),
        keys.end());
}

TEST_F(VantrelOnADesktop, SecondInstanceIsRefusedAndTouchesNoFile) {
    startTray();
    writeSettings("disable", true, "");
    ChildProcess& first = startVantrel();
    ASSERT_TRUE(awaitTrayIcon());
    const std::string before = readText(settingsFile());
    const auto changedBefore = fs::last_write_time(settingsFile());

    ChildProcess& second = startVantrel();
    const auto box = awaitWindow("doh !");
    ASSERT_TRUE(box) << "no already-running box";
    EXPECT_EQ(trayIcons().size(), 1U) << "the second instance put up a tray icon";
    EXPECT_TRUE(desktop_->windowsTitled("Vantrel").empty()) << "the second instance made a window";
    desktop_->close(*box);
    EXPECT_EQ(exitCode(second.waitFor(kDeadline)), 0);

    EXPECT_EQ(readText(settingsFile()), before);
    EXPECT_EQ(fs::last_write_time(settingsFile()), changedBefore);
    EXPECT_FALSE(first.waitFor(0ms)) << "the first instance ended";
}

TEST_F(VantrelOnADesktop, KilledInstanceLeavesTheGuardFree) {
    startTray();
    writeSettings("disable", true, "");
    ChildProcess& first = startVantrel();
    ASSERT_TRUE(awaitTrayIcon());
    first.signal(SIGKILL);
    ASSERT_TRUE(first.waitFor(kDeadline));
    ASSERT_TRUE(eventually([&] { return trayIcons().empty(); }));

    ChildProcess& next = startVantrel();
    EXPECT_TRUE(awaitTrayIcon()) << "the next start did not run";
    EXPECT_TRUE(desktop_->windowsTitled("doh !").empty());
    EXPECT_FALSE(next.waitFor(0ms));
}

TEST_F(VantrelOnADesktop, NoAtTheFolderQuestionEndsWithTheWindowShownNextTime) {
    startTray();
    writeSettings("Convert", true, (root_ / "no-game-here").string());
    ChildProcess& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    pickFromTrayMenu(*icon, 0); // Show Options
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window) << "Show Options did not show the window";
    EXPECT_TRUE(eventually([&] { return trayIcons().empty(); })) << "icon and window are both up";

    // Yes keeps the window open to correct the folder.
    desktop_->close(*window);
    auto question = awaitWindow("Warning");
    ASSERT_TRUE(question) << "no question about the game folder";
    desktop_->focus(*question);
    desktop_->key(kKeyReturn);
    ASSERT_TRUE(awaitNoWindow("Warning"));
    EXPECT_TRUE(desktop_->viewable(*window));
    EXPECT_FALSE(vantrel.waitFor(500ms)) << "Yes ended the program";

    // Closing the question answers anything but Yes: the program ends.
    desktop_->close(*window);
    question = awaitWindow("Warning");
    ASSERT_TRUE(question);
    desktop_->close(*question);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);

    const auto keys = settingsKeys(settingsFile());
    EXPECT_EQ(keys.size(), vantrel::test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "Minimized"), "0")
        << "the folders do not fit the action: the next start shows the window";
}

TEST_F(VantrelOnADesktop, UnwritableSettingsAreReportedAtTheEnd) {
    // A folder in the settings file's place: it reads as no file and cannot be replaced.
    fs::create_directory(settingsFile());
    // Nor can the user's own settings folder be made, below a regular file.
    writeText(root_ / "config", "");
    ChildProcess& vantrel = startVantrel();
    const auto notice = awaitWindow("First Run");
    ASSERT_TRUE(notice);
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);
    desktop_->close(*notice);
    ASSERT_TRUE(awaitNoWindow("First Run"));

    endAndDismissSettingsError(vantrel, *window);
    EXPECT_TRUE(fs::is_directory(settingsFile()));
}

TEST_F(VantrelOnADesktop, EndDuringTheFirstRunNoticeStillReportsUnwritableSettings) {
    fs::create_directory(settingsFile());
    writeText(root_ / "config", "");
    ChildProcess& vantrel = startVantrel();
    const auto notice = awaitWindow("First Run");
    ASSERT_TRUE(notice);
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);

    // The end comes before the program's loop has started.
    endAndDismissSettingsError(vantrel, *window);
}

TEST_F(VantrelOnADesktop, ReadOnlySettingsBesideTheProgramGiveWayToTheUserFile) {
    startTray();
    // Left beside the program by another user; the owner's write bit stops root too.
    writeSettings("Convert", false, "/games/left-by-root");
    fs::permissions(settingsFile(), fs::perms(0444));
    const std::string before = readText(settingsFile());
    fs::create_directories(userSettingsFile().parent_path());
    writeSettings({{"Minimized", "1"}, {"disable", "1"}, {"firstrun", "0"}}, userSettingsFile());

    ChildProcess& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "the user's file, which asks for a minimised start, was not read";
    pickFromTrayMenu(*icon, 2);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);

    const auto keys = settingsKeys(userSettingsFile());
    EXPECT_EQ(keys.size(), vantrel::test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "Minimized"), "1");
    EXPECT_EQ(readText(settingsFile()), before);
}

TEST_F(VantrelOnADesktop, TrayIconAnswersWhileTheFirstRunNoticeIsUp) {
    startTray();
    writeSettings({{"Minimized", "1"}, {"disable", "1"}, {"firstrun", "1"}});
    ChildProcess& vantrel = startVantrel();
    const auto notice = awaitWindow("First Run");
    ASSERT_TRUE(notice);
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon after a minimised start";

    ASSERT_TRUE(clickUntil(*icon, 1, [&] { return !desktop_->windowsTitled("Vantrel").empty(); }))
        << "a left click on the icon did nothing while the notice was up";
    EXPECT_TRUE(eventually([&] { return trayIcons().empty(); })) << "icon and window are both up";
    EXPECT_FALSE(desktop_->windowsTitled("First Run").empty());

    desktop_->close(*notice);
    ASSERT_TRUE(awaitNoWindow("First Run"));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
}

// 800 x 480 at scale factor 2 is 400 x 240 for the program: less than the window's height.
TEST_F(VantrelOnADesktop, OnASmallScreenAtScaleTwoTheCaptionBarStaysOnTheScreen) {
    desktop_.reset();
    x_ = std::make_unique<vantrel::test::XvfbServer>("800x480x24");
    x_->startWindowManager();
    desktop_ = std::make_unique<vantrel::e2e::Desktop>(x_->display());
    environment_ = {{"QT_SCALE_FACTOR", "2"}};
    writeSettings("disable", false, "");
    ChildProcess& vantrel = startVantrel();
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);

    std::optional<vantrel::e2e::Rect> frame;
    ASSERT_TRUE(eventually([&] {
        frame = desktop_->frameGeometry(*window);
        return frame.has_value();
    })) << "no frame around the window";
    // The caption bar at the screen's top edge, where it can be grabbed to move the window.
    EXPECT_EQ(frame->y, 0);
    EXPECT_GE(frame->x, 0);
    EXPECT_LE(frame->x + frame->width, 800);
    EXPECT_FALSE(vantrel.waitFor(0ms));
}

// Without a notification area, hiding the window would leave the program out of reach.
TEST_F(VantrelOnADesktop, WithoutATrayClosingMinimisesTheWindow) {
    writeSettings("disable", false, "");
    ChildProcess& vantrel = startVantrel();
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window);

    desktop_->close(*window);
    const auto minimised = awaitMinimisedWindow();
    EXPECT_TRUE(minimised) << "closing did not minimise the window";
    if (minimised) {
        EXPECT_TRUE(desktop_->listedInTaskbars(*minimised)) << "the window is out of reach";
    }
    EXPECT_FALSE(vantrel.waitFor(0ms));
}

TEST_F(VantrelOnADesktop, WithoutATrayMinimisedStartShowsTheWindowMinimised) {
    writeSettings("disable", true, "");
    ChildProcess& vantrel = startVantrel();
    const auto window = awaitMinimisedWindow();
    ASSERT_TRUE(window) << "no minimised window";
    EXPECT_TRUE(desktop_->listedInTaskbars(*window)) << "the window is out of reach";
    EXPECT_FALSE(vantrel.waitFor(0ms));
}

} // namespace
