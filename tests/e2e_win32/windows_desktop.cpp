// SPDX-License-Identifier: MIT
#include "windows_desktop.h"

#include <thread>

namespace vantrel::e2e::win32 {

namespace {

// A null windowClass matches any class. Otherwise the class name must equal it exactly, as read
// into a 128-character buffer.
bool isClass(HWND window, const wchar_t* windowClass) {
    wchar_t name[128]{};
    GetClassNameW(window, name, 128);
    return windowClass == nullptr || std::wstring(name) == windowClass;
}

// Filter and result for collectTopLevel, carried through EnumWindows' LPARAM. A zero processId, a
// null windowClass or a null title each match anything.
struct Search {
    DWORD processId;
    const wchar_t* windowClass;
    const wchar_t* title;
    std::vector<HWND> found;
};

// Runs once per top-level window. Returning TRUE keeps EnumWindows going, so every match is
// collected, not just the first. Hidden windows never match, and a title must equal textOf
// exactly.
BOOL CALLBACK collectTopLevel(HWND window, LPARAM search) {
    auto& s = *reinterpret_cast<Search*>(search);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (IsWindowVisible(window) && (s.processId == 0 || owner == s.processId) &&
        isClass(window, s.windowClass) && (s.title == nullptr || textOf(window) == s.title)) {
        s.found.push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK collectIcon(HWND window, LPARAM icons) {
    if (IsWindowVisible(window) && isClass(window, L"__winex11_tray_icon")) {
        reinterpret_cast<std::vector<HWND>*>(icons)->push_back(window);
    }
    return TRUE;
}

// Checks the top-level window itself and, through EnumChildWindows, all of its descendants, since
// an icon window can sit under another window rather than at the top.
BOOL CALLBACK collectIcons(HWND window, LPARAM icons) {
    collectIcon(window, icons);
    // Every level below, at once.
    EnumChildWindows(window, collectIcon, icons);
    return TRUE;
}

// Only the flags are set. dx and dy stay zero and no move flag is given, so the button acts
// wherever the pointer already is.
INPUT mouseInput(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

} // namespace

// The condition is tried before the deadline is checked, so it runs at least once even with a zero
// timeout. Between tries it sleeps 50 ms, so a false result comes just after the timeout, never
// before it.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<HWND> shownWindows(DWORD processId, const wchar_t* windowClass, const wchar_t* title) {
    Search search{processId, windowClass, title, {}};
    // Windows come back in the order EnumWindows visits them; an empty vector means nothing
    // matched.
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> trayIcons() {
    std::vector<HWND> icons;
    EnumWindows(collectIcons, reinterpret_cast<LPARAM>(&icons));
    return icons;
}

std::wstring textOf(HWND window) {
    // Sized one past the reported length for the terminator, then shrunk to the count
    // GetWindowTextW actually copied, so no trailing nulls remain.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring messageText(HWND box) {
    // The message boxes of Windows and Wine show their text in the static control 0xFFFF.
    return textOf(GetDlgItem(box, 0xFFFF));
}

bool pressButton(HWND box, int id) {
    // The handle is looked up once. The box counts as answered as soon as it is destroyed or
    // merely hidden.
    const HWND button = GetDlgItem(box, id);
    return clickUntil([&] { click(button); },
                      [&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

void clickTrayIcon(HWND icon, bool right) {
    RECT area{};
    GetClientRect(icon, &area);
    // Coordinates in the button messages are client-relative, so the middle of the client
    // rectangle is used as is.
    const LPARAM middle = MAKELPARAM(area.right / 2, area.bottom / 2);
    PostMessageW(icon, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                 middle);
    // The up message carries no button flag because none is held after release. PostMessageW
    // returns at once, so the click may still be unhandled when this returns.
    PostMessageW(icon, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, middle);
}

bool clickUntil(const std::function<void()>& clickOnce, const std::function<bool()>& done) {
    // Each round clicks once and waits up to 3 s for done. Rounds repeat until kDeadline (30 s)
    // passes, so a click that never takes ends after roughly ten clicks.
    return eventually([&] {
        clickOnce();
        return eventually(done, 3s);
    });
}

void click(HWND window, bool right) {
    RECT area{};
    GetWindowRect(window, &area);
    // The middle of the window rectangle in screen coordinates, frame included. The pointer goes
    // there first because the mouse inputs carry no position.
    SetCursorPos((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    INPUT clicks[] = {
        mouseInput(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN),
        mouseInput(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP),
    };
    SendInput(2, clicks, sizeof(INPUT));
}

void press(std::initializer_list<WORD> keys) {
    // Each key goes down and up in one SendInput call before the next key starts, so keys are
    // never held together and a list cannot form a chord like Ctrl+C.
    for (const WORD key : keys) {
        INPUT strokes[2]{};
        strokes[0].type = strokes[1].type = INPUT_KEYBOARD;
        strokes[0].ki.wVk = strokes[1].ki.wVk = key;
        strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, strokes, sizeof(INPUT));
    }
}

} // namespace vantrel::e2e::win32
