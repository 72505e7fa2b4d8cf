// SPDX-License-Identifier: MIT
#include "platform/game_window.h"

#include "support/win32_desktop.h"
#include "support/win32_process.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

using vantrel::platform::GameWindowFinder;
using vantrel::test::PrivateDesktop;
using vantrel::test::siblingProgram;
using vantrel::test::Win32Process;

namespace {

constexpr char kGameClass[] = "UT2004UnrealWWindowsViewportWindow";

// A window made by this thread, destroyed with the object.
class Window {
public:
    // Registers windowClass with DefWindowProcA as its procedure, then makes a 320 by 240 window
    // at the origin in this module; it throws std::runtime_error when either step fails, so no
    // test runs with a half-made window.
    Window(const char* windowClass, const char* title, DWORD style, HWND parent = nullptr) {
        WNDCLASSA registered{};
        registered.lpfnWndProc = DefWindowProcA;
        registered.hInstance = GetModuleHandleA(nullptr);
        registered.lpszClassName = windowClass;
        // A class registered by an earlier window of the run stays registered.
        if (RegisterClassA(&registered) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            throw std::runtime_error("cannot register the window class");
        }
        // With a parent and WS_CHILD in the style the window is a child of that parent, which the
        // ChildWindowIsNotTopLevel case relies on.
        handle_ = CreateWindowExA(0, windowClass, title, style, 0, 0, 320, 240, parent, nullptr,
                                  registered.hInstance, nullptr);
        if (handle_ == nullptr) {
            throw std::runtime_error("cannot make the window");
        }
    }
    // The window goes when the object leaves scope, which is what
    // WindowThatWentAwayIsNoLongerFound checks once its block closes.
    ~Window() { DestroyWindow(handle_); }
    // Copying is deleted so that two objects never destroy the same handle.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }

private:
    HWND handle_;
};

// Every test runs on a desktop of its own, shared by the programs it starts.
class Finder : public testing::Test {
protected:
    // One PrivateDesktop serves the whole suite: it is made before the first test and released
    // after the last.
    static void SetUpTestSuite() { desktop_ = std::make_unique<PrivateDesktop>(); }
    static void TearDownTestSuite() { desktop_.reset(); }

    // The game, in a process of its own.
    std::unique_ptr<Win32Process> startGame() {
        // The helper program opens a window of the game's class on the private desktop; waiting up
        // to 30 seconds for its "ready" line means the window exists before the finder is asked.
        std::unique_ptr<Win32Process> game = std::make_unique<Win32Process>(
            siblingProgram(L"win32-test-helper.exe"),
            std::vector<std::wstring>{L"window", L"UT2004UnrealWWindowsViewportWindow"},
            desktop_->name());
        EXPECT_EQ(game->readLine(std::chrono::seconds(30)), "ready");
        return game;
    }

    static std::unique_ptr<PrivateDesktop> desktop_;
    GameWindowFinder finder;
};

std::unique_ptr<PrivateDesktop> Finder::desktop_;

TEST_F(Finder, NoWindowsNoGame) {
    EXPECT_FALSE(finder.gameWindowExists());
}

TEST_F(Finder, GameWindowOfAnotherProcessIsFoundUntilTheGameEnds) {
    std::unique_ptr<Win32Process> game = startGame();
    EXPECT_TRUE(finder.gameWindowExists());
    // Once the helper process is killed its window is gone with it, so the same finder must now
    // report no game.
    game->kill();
    EXPECT_FALSE(finder.gameWindowExists());
}

// Each row describes one window to make and whether the finder should count it as the game.
struct WindowCase {
    const char* name;
    const char* windowClass;
    const char* title;
    DWORD style;
    bool childOfOtherWindow;
    bool found;
};

class WindowKind : public Finder, public testing::WithParamInterface<WindowCase> {};

TEST_P(WindowKind, OnlyATopLevelWindowOfTheGamesClassIsTheGame) {
    const WindowCase& c = GetParam();
    // This window carries the game's title under another class, so a finder matching by title
    // would wrongly find a game; it is also the parent in the child case.
    Window other("VantrelTestOtherWindow", "Unreal Tournament 2004", WS_OVERLAPPEDWINDOW);
    // WS_CHILD is added, with other as parent, only for the child case; every other case makes a
    // top-level window.
    Window window(c.windowClass, c.title, c.style | (c.childOfOtherWindow ? WS_CHILD : 0),
                  c.childOfOtherWindow ? other.handle() : nullptr);
    EXPECT_EQ(finder.gameWindowExists(), c.found);
}

// The cases change one thing at a time: visibility and title make no difference, the class name
// matches without regard to letter case but must match in full, and a child window never counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowKind,
    testing::Values(
        WindowCase{"Shown", kGameClass, "Unreal Tournament 2004", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                   false, true},
        WindowCase{"WhateverItsTitle", kGameClass, "", WS_OVERLAPPEDWINDOW, false, true},
        WindowCase{"NeverShown", kGameClass, "Unreal Tournament 2004", WS_OVERLAPPEDWINDOW, false,
                   true},
        WindowCase{"ClassInOtherCase", "ut2004unrealwwindowsviewportwindow", "",
                   WS_OVERLAPPEDWINDOW, false, true},
        WindowCase{"GameTitleOnly", "VantrelTestNotes", "Unreal Tournament 2004",
                   WS_OVERLAPPEDWINDOW | WS_VISIBLE, false, false},
        WindowCase{"ClassThatOnlyStartsLikeTheGame", "UT2004UnrealWWindowsViewportWindowX", "",
                   WS_OVERLAPPEDWINDOW, false, false},
        WindowCase{"ChildWindowIsNotTopLevel", kGameClass, "", WS_VISIBLE, true, false}),
    [](const testing::TestParamInfo<WindowCase>& row) { return row.param.name; });

TEST_F(Finder, WindowThatWentAwayIsNoLongerFound) {
    {
        Window game(kGameClass, "Unreal Tournament 2004", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ASSERT_TRUE(finder.gameWindowExists());
    }
    EXPECT_FALSE(finder.gameWindowExists());
}

} // namespace
