// SPDX-License-Identifier: MIT
#include "shown_window.h"

#include "platform/text_win32.h"
#include "support/temp_dir.h"

#include <thread>

namespace vantrel::window::win32::test {

namespace {

// Dialog keys such as Tab go to the window's own dialog handling first; a null or destroyed window
// falls through to plain translation and dispatch, so pumping still works after the window is
// gone.
void runMessage(HWND window, MSG& message) {
    if (window != nullptr && IsWindow(window) && IsDialogMessageW(window, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

} // namespace

// Drains only what is queued now and returns once the queue is empty; pumpUntil repeats it.
void pump(HWND window) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        runMessage(window, message);
    }
}

bool pumpUntil(HWND window, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pump(window);
        if (done()) {
            return true;
        }
        // done is checked after each pump, so a condition met by the last messages still counts
        // before the timeout ends.
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        // Waits up to 20 ms, or less if input arrives, so new messages are handled without a busy
        // loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::string windowText(HWND window) {
    // One extra character for the terminating null; the resize keeps only what GetWindowTextW
    // reports copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return platform::fromWide(text);
}

RECT placeOf(HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    // The two corners go from screen coordinates into the parent's client coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ShownWindow::SetUp() {
    // A fixture's settings() lines are appended after firstrun=0.
    vantrel::test::writeText(folder.path() / "vantrel.ini",
                             "[Settings]\r\nfirstrun=0\r\n" + settings());
    window.setExecutablePath(folder / "vantrel.exe");
    // The tests' own links and tray menu open nothing.
    window.setAddressOpener([](const std::string&, int) {});
    window.logic().FormCreate();
    ASSERT_TRUE(pumpUntil(window.handle(), [&] {
        return IsWindowVisible(window.handle()) && GetFocus() != nullptr;
    })) << "the window did not come up with the focus";
}

POINT ShownWindow::centreOf(Component component) const {
    RECT area{};
    GetWindowRect(control(component), &area);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

HWND ShownWindow::windowAt(POINT point) const {
    return WindowFromPoint(point);
}

void ShownWindow::moveMouseTo(POINT point) {
    const HWND target = windowAt(point);
    // WM_MOUSEMOVE carries client coordinates of the window it is sent to.
    ScreenToClient(target, &point);
    SendMessageW(target, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

} // namespace vantrel::window::win32::test
