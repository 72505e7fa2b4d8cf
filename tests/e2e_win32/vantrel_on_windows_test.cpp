// SPDX-License-Identifier: MIT
// The real vantrel.exe on a Windows desktop of its own (Wine on a private X server
// with a window manager and a tray), driven as a person would: through its windows,
// its tray icon and its menu, with the system's mouse and keyboard. Each test runs a
// copy of the program in a folder of its own, since the settings file lives beside it.

#include "support/settings_file.h"
#include "support/temp_dir.h"
#include "support/win32_process.h"
#include "windows_desktop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::e2e::win32 {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::readText;
using test::settingsKeys;
using test::valueOf;
using test::Win32Process;
using test::writeText;
using Keys = test::SettingsKeys;

// Lists the entries of `folder` whose extension equals `extension`, dot included (".bmp", not
// "bmp"). The error_code overload turns a missing or unreadable folder into an empty list instead
// of an exception, so callers can poll a folder before the game has made it.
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

// Wine's own message boxes and menus answer too, but only the program's count here.
constexpr wchar_t kMessageBox[] = L"#32770";
// The window class of the program's options window. Tests pass it to shownWindows so that only
// that window counts.
constexpr wchar_t kOptionsWindow[] = L"TFrmVantrel";

// Each test copies the built vantrel.exe into a fresh temporary folder and starts it there. Every
// process a test starts is kept in children_. The helpers then wait for the program's windows,
// boxes and tray icon. Because each process is held by a unique_ptr, the references that start()
// returns stay valid when children_ grows.
class VantrelOnWindows : public testing::Test {
protected:
    // The copy goes into a "bin" folder of the test's own. The program keeps its settings file
    // beside itself, so writeSettings and settingsFile both point there. copy_file would throw if
    // the target already existed, but the temporary folder is new for each test.
    void SetUp() override {
        program_ = folder_.path() / "bin" / "vantrel.exe";
        fs::create_directories(program_.parent_path());
        fs::copy_file(VANTREL_PROGRAM, program_);
    }

    // Adds the process to children_, which owns it for the rest of the test. The returned
    // reference points at the heap object, not at the vector slot, so it survives later starts.
    Win32Process& start(const fs::path& program, const std::vector<std::wstring>& arguments = {}) {
        children_.push_back(std::make_unique<Win32Process>(program.wstring(), arguments));
        return *children_.back();
    }

    Win32Process& startVantrel() { return start(program_); }

    // The settings path one start reads and writes; several tests check that it was written only
    // at exit, or not at all.
    fs::path settingsFile() const { return program_.parent_path() / "vantrel.ini"; }

    void writeSettings(const Keys& values) { test::writeSettingsKeys(settingsFile(), values); }

    // A settings file for a start after the first, with the given action key set.
    void writeSettings(const std::string& action, bool minimized, const std::string& utFolder) {
        // The keys come from laterStartKeys. With `minimized` true the program starts in the tray,
        // which is what most tests wait for with awaitTrayIcon.
        writeSettings(test::laterStartKeys(action, minimized, utFolder));
    }

    // The one shown window of `process` of `windowClass` titled `title`, once it is up.
    std::optional<HWND> awaitWindow(const Win32Process& process, const wchar_t* windowClass,
                                    const wchar_t* title) {
        // Stays empty until some poll sees exactly one match. Two matching windows count as not
        // yet up, so a stray duplicate makes the wait time out rather than pick one at random.
        std::optional<HWND> found;
        eventually([&] {
            const auto windows = shownWindows(process.id(), windowClass, title);
            if (windows.size() == 1) {
                found = windows.front();
            }
            return found.has_value();
        });
        return found;
    }

    // Message boxes are matched by `process`, so a box from the second instance in
    // SecondInstanceIsRefusedAndTouchesNoFile is not confused with one from the first.
    std::optional<HWND> awaitBox(const Win32Process& process, const wchar_t* caption) {
        return awaitWindow(process, kMessageBox, caption);
    }

    bool awaitNoWindow(const Win32Process& process, const wchar_t* windowClass,
                       const wchar_t* title) {
        return eventually([&] { return shownWindows(process.id(), windowClass, title).empty(); });
    }

    // The tray icon once it is up and has settled in its place.
    std::optional<HWND> awaitTrayIcon() {
        // `icon` and `last` carry the previous poll's icon and rectangle into the next poll.
        std::optional<HWND> icon;
        RECT last{};
        int steady = 0;
        eventually([&] {
            const auto icons = trayIcons();
            const std::optional<HWND> now =
                icons.size() == 1 ? std::optional<HWND>(icons.front()) : std::nullopt;
            RECT place{};
            // A poll counts as steady only when there is exactly one icon, it is the same HWND as
            // last time, and its rectangle is unchanged. Anything else, such as a second icon or a
            // move, resets `steady` to 0.
            const bool same =
                now && now == icon && GetWindowRect(*now, &place) && EqualRect(&place, &last);
            steady = same ? steady + 1 : 0;
            icon = now;
            if (now) {
                GetWindowRect(*now, &last);
            }
            // Three steady polls need four polls in a row. The first poll only records the icon
            // and its place; polls two, three and four each add one to `steady`.
            return steady >= 3;
        });
        // On timeout `icon` may hold a window that never settled, so the result depends on
        // `steady`, not on `icon`.
        return steady >= 3 ? icon : std::nullopt;
    }

    bool awaitNoTrayIcon() {
        return eventually([] { return trayIcons().empty(); });
    }

    // Opens the tray icon's menu with the right button and picks item `item` (0 to 2)
    // with the keyboard.
    void pickFromTrayMenu(const Win32Process& vantrel, HWND icon, int item) {
        std::optional<HWND> menu;
        // The right click is repeated until exactly one menu window of this process is shown. That
        // covers a program too busy to notice the first click.
        ASSERT_TRUE(clickUntil([&] { clickTrayIcon(icon, true); },
                               [&] {
                                   const auto menus = shownWindows(vantrel.id(), L"#32768");
                                   if (menus.size() == 1)
                                       menu = menus.front();
                                   return menu.has_value();
                               }))
            << "the tray menu did not open";
        // Presses Down item + 1 times: item 0 gets one press and item 2 gets three, before Return
        // picks the highlighted entry.
        for (int i = 0; i <= item; ++i) {
            press({VK_DOWN});
        }
        press({VK_RETURN});
        // Waiting for the menu to hide makes sure the pick was taken before the test goes on to
        // check its effect.
        ASSERT_TRUE(eventually([&] { return !IsWindowVisible(*menu); })) << "the menu stayed up";
    }

    // Asks the shown options window to close, as its close box does.
    static void closeWindow(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

    test::TempDir folder_;
    fs::path program_;
    std::vector<std::unique_ptr<Win32Process>> children_;
};

// With no settings file, the program asks for a first-run notice and shows the options window. The
// file is written only when the program exits.
TEST_F(VantrelOnWindows, FirstStartShowsTheWindowAndTheFirstRunNotice) {
    Win32Process& vantrel = startVantrel();

    const auto notice = awaitBox(vantrel, L"First Run");
    ASSERT_TRUE(notice) << "no first-run notice";
    // The box text uses a lone "\r" between lines, and the comparison is exact.
    EXPECT_EQ(messageText(*notice), L"This is the first time you run the program\rPlease take the "
                                    L"time to fill in the options!");
    const auto window = awaitWindow(vantrel, kOptionsWindow, L"Vantrel");
    ASSERT_TRUE(window) << "the options window is not shown";
    EXPECT_TRUE(trayIcons().empty()) << "the tray icon is up beside the window";
    EXPECT_FALSE(fs::exists(settingsFile())) << "the settings file was written at the start";

    ASSERT_TRUE(pressButton(*notice, IDOK));
    EXPECT_TRUE(IsWindowVisible(*window));

    // No settings file: the action is Disabled, so closing goes to the tray at once.
    closeWindow(*window);
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "closing the window put up no tray icon";
    EXPECT_FALSE(IsWindowVisible(*window));
    pickFromTrayMenu(vantrel, *icon, 2);
    // Exit from the tray menu must end the process with code 0 within the deadline.
    EXPECT_EQ(vantrel.waitFor(kDeadline), 0);
    const Keys keys = settingsKeys(settingsFile());
    // Every saved key is present, and "disable" records the action that applied during this run.
    EXPECT_EQ(keys.size(), test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "disable"), "1");
}

TEST_F(VantrelOnWindows, ExitFromTheTrayMenuSavesEveryKey) {
    // Keys the program writes are replaced where they stand; missing ones are added.
    const Keys given = {{"firstrun", "0"},  {"UT 2004 Folder", "C:\\Games\\UT2004"},
                        {"Timer", "700"},   {"Compression", "40"},
                        {"Minimized", "1"}, {"disable", "1"}};
    // `given` mixes keys the program writes with one it may not know. savedUnchanged(given)
    // describes the file expected after the program rewrites it with no change of options.
    writeSettings(given);
    Win32Process& vantrel = startVantrel();

    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon after a minimised start";
    EXPECT_TRUE(shownWindows(vantrel.id(), kOptionsWindow).empty())
        << "the window shows at a minimised start";

    pickFromTrayMenu(vantrel, *icon, 2);
    EXPECT_EQ(vantrel.waitFor(kDeadline), 0);
    // Once the process has exited, its icon must also leave the tray.
    EXPECT_TRUE(awaitNoTrayIcon());
    EXPECT_EQ(settingsKeys(settingsFile()), test::savedUnchanged(given));
}

TEST_F(VantrelOnWindows, LeftClickOnTheTrayIconShowsTheWindowAndClosingGoesBack) {
    writeSettings("disable", true, "");
    Win32Process& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    // A left click is retried until the options window appears.
    ASSERT_TRUE(
        clickUntil([&] { clickTrayIcon(*icon); },
                   [&] { return !shownWindows(vantrel.id(), kOptionsWindow, L"Vantrel").empty(); }))
        << "a left click did not show the window";
    const auto window = awaitWindow(vantrel, kOptionsWindow, L"Vantrel");
    ASSERT_TRUE(window);
    // The icon is removed while the window shows; at any time only one of them is up.
    EXPECT_TRUE(awaitNoTrayIcon()) << "icon and window are both up";

    closeWindow(*window);
    EXPECT_TRUE(awaitTrayIcon()) << "closing the window did not bring the icon back";
    EXPECT_TRUE(awaitNoWindow(vantrel, kOptionsWindow, L"Vantrel"));
    // An empty result from waitFor(0ms) means the process is still running. Closing the window
    // must not end it.
    EXPECT_FALSE(vantrel.waitFor(0ms));
}

TEST_F(VantrelOnWindows, MinimisedStartConvertsTheScreenshotsOnceTheGameCloses) {
    const fs::path game = folder_.path() / "UT2004";
    // The action is "Convert", and the game folder is a folder the fake game will fill.
    writeSettings("Convert", true, test::utf8(game));
    Win32Process& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    Win32Process& fakeGame =
        start(FAKE_UT2004, {game.generic_wstring(), L"--shots", L"3", L"--size", L"320x240"});
    // The fake game prints "ready" after writing its three 320x240 bitmaps into ScreenShots, so
    // the list below is complete.
    ASSERT_EQ(fakeGame.readLine(kDeadline), "ready");
    const fs::path shots = game / "ScreenShots";
    // The program deletes the bitmaps after converting them. These paths are still used later, to
    // name the expected JPEG files.
    const auto screenshots = filesWithExtension(shots, ".bmp");
    ASSERT_EQ(screenshots.size(), 3U);
    // What the screenshots hold, before the program deletes them.
    const fs::path kept = folder_.path() / "kept";
    fs::create_directories(kept);
    for (const fs::path& shot : screenshots) {
        fs::copy_file(shot, kept / shot.filename());
    }

    // Several ticks of the 500 ms timer see the game running before it closes.
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(filesWithExtension(shots, ".jpg").empty()) << "converted while the game runs";
    const auto gameWindows =
        shownWindows(fakeGame.id(), L"UT2004UnrealWWindowsViewportWindow", nullptr);
    ASSERT_EQ(gameWindows.size(), 1U);
    // Closing the fake game's viewport window is what the program waits for. The "closed" line
    // confirms the game has gone before conversion is awaited.
    PostMessageW(gameWindows.front(), WM_CLOSE, 0, 0);
    ASSERT_EQ(fakeGame.readLine(kDeadline), "closed");

    ASSERT_TRUE(eventually([&] {
        return filesWithExtension(shots, ".jpg").size() == 3 &&
               filesWithExtension(shots, ".bmp").empty();
    })) << "the screenshots were not replaced by JPEG files";
    // Compression 25: cjpeg's quality 75, float DCT, baseline.
    for (const fs::path& shot : screenshots) {
        // Each reference JPEG is made from the kept copy of the same bitmap. Its name gets
        // ".cjpeg" before ".jpg", so it cannot clash with the program's output.
        const fs::path expected = kept / shot.filename().replace_extension(".cjpeg.jpg");
        Win32Process& cjpeg =
            start(VANTREL_CJPEG,
                  {L"-dct", L"float", L"-quality", L"75", L"-baseline", L"-outfile",
                   expected.generic_wstring(), (kept / shot.filename()).generic_wstring()});
        ASSERT_EQ(cjpeg.waitFor(kDeadline), 0);
        const fs::path written = fs::path(shot).replace_extension(".jpg");
        // Compares byte for byte, so any change in the encoder settings shows up as a failure.
        EXPECT_EQ(readBytes(written), readBytes(expected)) << written;
    }
    EXPECT_TRUE(shownWindows(vantrel.id(), kMessageBox, L"Warning").empty());
    EXPECT_FALSE(vantrel.waitFor(0ms)) << "the program ended";
    // The run changed the icon's picture and tip in place.
    EXPECT_EQ(awaitTrayIcon(), icon) << "the tray icon was replaced during the run";
}

TEST_F(VantrelOnWindows, SecondInstanceIsRefusedAndTouchesNoFile) {
    writeSettings("disable", true, "");
    Win32Process& first = startVantrel();
    ASSERT_TRUE(awaitTrayIcon());
    // The file's text and modification time are taken before the second start. This lets the test
    // catch a rewrite even when the content stays the same.
    const std::string before = readText(settingsFile());
    const auto changedBefore = fs::last_write_time(settingsFile());

    Win32Process& second = startVantrel();
    const auto box = awaitBox(second, L"doh !");
    ASSERT_TRUE(box) << "no already-running box";
    EXPECT_EQ(messageText(*box),
              L"Vantrel is already running !\rPlease check ure system tray for the icon ;)");
    // Only the first instance's icon may be up while the second instance's box is shown.
    EXPECT_EQ(trayIcons().size(), 1U) << "the second instance put up a tray icon";
    EXPECT_TRUE(shownWindows(second.id(), kOptionsWindow).empty())
        << "the second instance made a window";
    EXPECT_TRUE(pressButton(*box, IDOK));
    EXPECT_EQ(second.waitFor(kDeadline), 0);

    EXPECT_EQ(readText(settingsFile()), before);
    EXPECT_EQ(fs::last_write_time(settingsFile()), changedBefore);
    EXPECT_FALSE(first.waitFor(0ms)) << "the first instance ended";
}

TEST_F(VantrelOnWindows, KilledInstanceLeavesTheGuardFree) {
    writeSettings("disable", true, "");
    Win32Process& first = startVantrel();
    ASSERT_TRUE(awaitTrayIcon());
    // A hard kill gives the program no chance to clean up. The next start must still find the
    // single-instance guard free, and show no "doh !" box.
    first.kill();

    Win32Process& next = startVantrel();
    // Success needs exactly one icon and the new process still running at the same poll.
    EXPECT_TRUE(eventually([&] { return trayIcons().size() == 1 && !next.waitFor(0ms); }))
        << "the next start did not run";
    EXPECT_TRUE(shownWindows(next.id(), kMessageBox, L"doh !").empty());
}

TEST_F(VantrelOnWindows, YesAtTheFolderQuestionKeepsTheWindowAndNoEndsWithItShownNextTime) {
    // The game folder named in the settings does not exist, so closing the window leads to the
    // folder question.
    writeSettings("Convert", true, test::utf8(folder_.path() / "no-game-here"));
    Win32Process& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);

    pickFromTrayMenu(vantrel, *icon, 0); // Show Options
    const auto window = awaitWindow(vantrel, kOptionsWindow, L"Vantrel");
    ASSERT_TRUE(window) << "Show Options did not show the window";
    EXPECT_TRUE(awaitNoTrayIcon()) << "icon and window are both up";

    closeWindow(*window);
    auto question = awaitBox(vantrel, L"Warning");
    ASSERT_TRUE(question) << "no question about the game folder";
    EXPECT_EQ(messageText(*question),
              L"The UT2004 folder is not valid!\rDo you want to Specify a valid UT2004 "
              L"directory?\rAnswer Yes to respecify, answer no to quit the program");
    // Yes keeps the window up, and the program must still be running after half a second.
    ASSERT_TRUE(pressButton(*question, IDYES));
    EXPECT_TRUE(IsWindowVisible(*window));
    EXPECT_FALSE(vantrel.waitFor(500ms)) << "Yes ended the program";

    closeWindow(*window);
    question = awaitBox(vantrel, L"Warning");
    ASSERT_TRUE(question);
    // No ends the program with code 0 and still saves every key.
    EXPECT_TRUE(pressButton(*question, IDNO));
    EXPECT_EQ(vantrel.waitFor(kDeadline), 0);

    const Keys keys = settingsKeys(settingsFile());
    EXPECT_EQ(keys.size(), test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "Minimized"), "0")
        << "the folders do not fit the action: the next start shows the window";
}

TEST_F(VantrelOnWindows, UnwritableSettingsAreReportedAtTheEnd) {
    // A folder in the settings file's place: it reads as no file and cannot be replaced.
    fs::create_directory(settingsFile());
    // Nor can the user's own settings folder be made: a file stands in its place.
    wchar_t appData[MAX_PATH]{};
    // A return of zero would mean APPDATA is unset or does not fit in MAX_PATH.
    ASSERT_NE(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0U);
    const fs::path userFolder = fs::path(appData) / "Vantrel";
    // Refuses to run on a machine where the folder already exists, since the test would otherwise
    // overwrite and then delete it.
    ASSERT_FALSE(fs::exists(userFolder));
    writeText(userFolder, "");
    // The destructor removes the blocking file even when a failed ASSERT returns from the test
    // early.
    struct Removed {
        fs::path file;
        ~Removed() { fs::remove(file); }
    } removed{userFolder};

    Win32Process& vantrel = startVantrel();
    const auto notice = awaitBox(vantrel, L"First Run");
    ASSERT_TRUE(notice);
    ASSERT_TRUE(pressButton(*notice, IDOK));
    const auto window = awaitWindow(vantrel, kOptionsWindow, L"Vantrel");
    ASSERT_TRUE(window);
    closeWindow(*window);
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon);
    // Exit tries to save, and both places for the settings are blocked.
    pickFromTrayMenu(vantrel, *icon, 2);

    const auto error = awaitBox(vantrel, L"Vantrel");
    ASSERT_TRUE(error) << "no error box";
    const std::wstring text = messageText(*error);
    EXPECT_EQ(text.rfind(L"Unable to write to ", 0), 0U) << text;
    EXPECT_EQ(text.back(), L'.');
    // The process must wait for the error box to be dismissed, so it has to be alive 200 ms after
    // the box appears.
    EXPECT_FALSE(vantrel.waitFor(200ms)) << "ended before the error was dismissed";
    EXPECT_TRUE(pressButton(*error, IDOK));
    EXPECT_EQ(vantrel.waitFor(kDeadline), 0);
    // Nothing replaced the folder standing in the settings file's place.
    EXPECT_TRUE(fs::is_directory(settingsFile()));
}

TEST_F(VantrelOnWindows, ReadOnlySettingsBesideTheProgramGiveWayToTheUserFile) {
    // Left beside the program, read-only, as in a folder the user may not write.
    writeSettings("Convert", false, "C:\\Games\\left-read-only");
    // The read-only attribute is what makes the program fall back to the per-user file under
    // APPDATA.
    SetFileAttributesW(settingsFile().c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string before = readText(settingsFile());
    wchar_t appData[MAX_PATH]{};
    ASSERT_NE(GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH), 0U);
    const fs::path userFile = fs::path(appData) / "Vantrel" / "vantrel.ini";
    ASSERT_FALSE(fs::exists(userFile.parent_path()));
    fs::create_directories(userFile.parent_path());
    struct Removed {
        fs::path folder;
        ~Removed() { fs::remove_all(folder); }
    } removed{userFile.parent_path()};
    // The user file asks for a minimised start, while the file beside the program does not. An
    // icon showing up therefore shows which file was read.
    test::writeSettingsKeys(userFile, {{"Minimized", "1"}, {"disable", "1"}, {"firstrun", "0"}});

    Win32Process& vantrel = startVantrel();
    const auto icon = awaitTrayIcon();
    ASSERT_TRUE(icon) << "the user's file, which asks for a minimised start, was not read";
    pickFromTrayMenu(vantrel, *icon, 2);
    EXPECT_EQ(vantrel.waitFor(kDeadline), 0);

    const Keys keys = settingsKeys(userFile);
    EXPECT_EQ(keys.size(), test::kSavedKeyCount);
    EXPECT_EQ(valueOf(keys, "Minimized"), "1");
    // The read-only file beside the program keeps its text; the save went to the user file.
    EXPECT_EQ(readText(settingsFile()), before);
    // Clears the read-only mark set above. A failed ASSERT earlier returns before this line and
    // leaves the mark in place.
    SetFileAttributesW(settingsFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The desktop at 150 %: every program started from now on sees 144 DPI.
class At150Percent : public VantrelOnWindows {
protected:
    // LogPixels is set after the base SetUp and before any test starts the program, so the program
    // reads 144.
    void SetUp() override {
        VantrelOnWindows::SetUp();
        setLogPixels(144);
    }
    void TearDown() override {
        // The base teardown runs first; 96 is put back afterwards for the tests that follow.
        VantrelOnWindows::TearDown();
        setLogPixels(96);
    }
    static void setLogPixels(DWORD dpi) {
        // Writes LogPixels under HKEY_CURRENT_USER\Control Panel\Desktop as a four-byte DWORD.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels", REG_DWORD, &dpi,
                        sizeof dpi);
    }
};

TEST_F(At150Percent, TheWindowIsLaidOutAtOneAndAHalfTimesItsSize) {
    // The action is disabled and the start is not minimised, so the options window appears at once
    // with no tray icon step.
    writeSettings("disable", false, "");
    Win32Process& vantrel = startVantrel();
    const auto window = awaitWindow(vantrel, kOptionsWindow, L"Vantrel");
    ASSERT_TRUE(window);
    RECT client{};
    GetClientRect(*window, &client);
    // The client area is checked in pixels against the size laid out at 144 DPI.
    EXPECT_EQ(client.right, 567);
    EXPECT_EQ(client.bottom, 776);
}

} // namespace
} // namespace vantrel::e2e::win32
