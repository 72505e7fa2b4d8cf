// SPDX-License-Identifier: MIT
// The game's window on Windows: a top-level window of the game's own class, which
// is what FindWindowA looks for.

#include "game_window.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT_PTR kTimeOut = 1;

// Draws each line of kGameWindowLines in white at x 24, starting at y 24 and stepping 32 pixels
// down. The transparent mode lets the class brush show behind the text. BeginPaint and EndPaint
// mark the window valid again, so WM_PAINT is not sent over and over.
void paint(HWND window) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    SetTextColor(dc, RGB(0xff, 0xff, 0xff));
    SetBkMode(dc, TRANSPARENT);
    int y = 24;
    for (const char* line : kGameWindowLines) {
        TextOutA(dc, 24, y, line, static_cast<int>(std::strlen(line)));
        y += 32;
    }
    EndPaint(window, &ps);
}

LRESULT CALLBACK gameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    // Only the time-out timer destroys the window, and that destruction then arrives here as
    // WM_DESTROY.
    case WM_TIMER:
        if (wParam == kTimeOut) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        // The quit message makes GetMessageW return 0, which ends the loop in showGameWindow.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Flushing after every line lets a parent that reads a pipe see "ready" and "closed" as soon as
// they are printed.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

// The class name is fixed here, so the windowClass argument goes unused.
int showGameWindow(int seconds, const std::string&) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = gameProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(0x20, 0x30, 0x40));
    windowClass.lpszClassName = L"UT2004UnrealWWindowsViewportWindow";
    // If either the class registration or the window creation fails, window is left null.
    const HWND window =
        RegisterClassW(&windowClass) == 0
            ? nullptr
            : CreateWindowExW(0, windowClass.lpszClassName, L"Unreal Tournament 2004",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640,
                              480, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "fake-ut2004: cannot open the game's window\n");
        return 1;
    }
    if (seconds > 0) {
        // Seconds become milliseconds here, so 5 gives 5000.
        SetTimer(window, kTimeOut, static_cast<UINT>(seconds) * 1000, nullptr);
    }
    say("ready");

    MSG message{};
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and either one ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    say("closed");
    return 0;
}
