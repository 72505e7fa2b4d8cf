// SPDX-License-Identifier: MIT
#pragma once

#include "support/temp_dir.h"
#include "window/options_window_view.h"
#include "window/win32/options_window_win32.h"
#include "window/window_layout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

// The Win32 options window as a person meets it: created and shown on a desktop of
// the test's own, its messages run as the program's loop runs them.
namespace vantrel::window::win32::test {

using namespace std::chrono_literals;

// Runs the thread's messages, the dialog keys of `window` included, until `done`
// holds or `timeout` has passed; says whether it held.
bool pumpUntil(HWND window, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = 5s);

// Runs the messages waiting now, and those they post in turn.
void pump(HWND window);

// Text of a window, as UTF-8.
std::string windowText(HWND window);

// Where a component lies, in its parent's client coordinates.
RECT placeOf(HWND control);

// The window of a start after the first, shown: its settings file beside the
// executable path holds "firstrun=0" and the lines of settings(), by default Convert
// as the action.
class ShownWindow : public testing::Test {
protected:
    void SetUp() override;

    // Lines for the settings file's [Settings] section, each ending in "\r\n".
    virtual std::string settings() const { return "Convert=1\r\ndisable=0\r\n"; }

    HWND control(Component component) const { return window.control(component); }
    // The view's side of the window, as the logic sees it.
    OptionsWindowView& view() { return window; }
    // The middle of `component`, in screen coordinates.
    POINT centreOf(Component component) const;
    // The control under the pointer at `point` (screen coordinates), as the system
    // finds it for a mouse move.
    HWND windowAt(POINT point) const;
    // Sends the mouse move that the system sends when the pointer moves onto `point`.
    void moveMouseTo(POINT point);

    vantrel::test::TempDir folder;
    OptionsWindowWin32 window;
};

} // namespace vantrel::window::win32::test
