// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// What a person does at a Windows desktop, done from another program on it: finding
// windows by process, class and title, looking at the tray, clicking and typing
// through the system's input (SendInput), reading and answering message boxes.
namespace vantrel::e2e::win32 {

using namespace std::chrono_literals;

// Generous: the machine may be busy with a parallel build.
inline constexpr std::chrono::milliseconds kDeadline = 30s;

// Polls `condition` until it holds or `timeout` passes; says whether it held.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = kDeadline);

// Shown top-level windows of the process `processId` (any when 0) of `windowClass`,
// titled `title` (any title when null).
std::vector<HWND> shownWindows(DWORD processId, const wchar_t* windowClass,
                               const wchar_t* title = nullptr);

// The notification area's icons as Wine shows them: a window each, docked into the X
// desktop's tray (or into Wine's own tray window where there is none).
std::vector<HWND> trayIcons();
// Clicks a tray icon with the left or the right button. The icon gets the button's
// messages itself: docked into another program's window, it lies below that window
// for the system's hit-testing, where the pointer alone would not reach it.
void clickTrayIcon(HWND icon, bool right = false);

std::wstring textOf(HWND window);

// A message box's text, as the program gave it.
std::wstring messageText(HWND box);
// Clicks the box's button `id` (IDOK, IDYES, IDNO), again when a click came before the
// box was ready for it, until the box has gone; says whether it went.
bool pressButton(HWND box, int id);

// Moves the pointer to the middle of `window` and clicks there with the left or the
// right button.
void click(HWND window, bool right = false);
// Clicks with `clickOnce` until `done` holds, as a person clicks again when a program
// was too busy to notice; says whether it came to hold.
bool clickUntil(const std::function<void()>& clickOnce, const std::function<bool()>& done);
// Presses and releases each key in turn.
void press(std::initializer_list<WORD> keys);

} // namespace vantrel::e2e::win32
