// SPDX-License-Identifier: MIT
// Takes a picture of the note after a run, the balloon on the tray icon as the system
// draws it, and the notification area under it, into a PNG file.
// Usage: note_screenshot_win32 <file.png>

#include "png-writer/png_writer.h"
#include "support/temp_dir.h"
#include "window/win32/options_window_win32.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// Runs the window's messages for a while, so that everything is drawn.
void settle(HWND window, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageW(window, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The shown balloon: a tool tip window in the balloon style.
HWND shownBalloon() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (IsWindowVisible(window) && std::wcscmp(name, L"tooltips_class32") == 0 &&
                (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The screen's pixels under `area`, as rows of red, green, blue from the top.
std::vector<std::uint8_t> screenPixels(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const auto* pixel = static_cast<const std::uint8_t*>(bits);
    for (int i = 0; i < width * height; ++i, pixel += 4) {
        rgb.push_back(pixel[2]);
        rgb.push_back(pixel[1]);
        rgb.push_back(pixel[0]);
    }
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return rgb;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // A minimised start: the icon goes into the notification area.
    const vantrel::test::TempDir folder;
    vantrel::test::writeText(
        folder.path() / "vantrel.ini",
        "[Settings]\r\nfirstrun=0\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\n");
    vantrel::window::win32::OptionsWindowWin32 window;
    window.setExecutablePath(folder / "vantrel.exe");
    window.logic().FormCreate();
    settle(window.handle(), std::chrono::milliseconds(1500));
    window.logic().showRunNote("12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB\r\n2 "
                               "kept: could not be read",
                               "C:\\Games\\UT2004\\ScreenShots");
    HWND balloon = nullptr;
    for (int tries = 0; balloon == nullptr && tries < 100; ++tries) {
        settle(window.handle(), std::chrono::milliseconds(100));
        balloon = shownBalloon();
    }
    if (balloon == nullptr) {
        std::fprintf(stderr, "no balloon came up\n");
        return 1;
    }
    settle(window.handle(), std::chrono::milliseconds(1000));

    // The balloon and the notification area at the bottom of the screen under it.
    RECT note{};
    GetWindowRect(balloon, &note);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT area{std::max(0L, note.left - 12), std::max(0L, note.top - 12),
              std::min(static_cast<LONG>(screenWidth), note.right + 12),
              static_cast<LONG>(screenHeight)};
    const auto png = vantrel::tools::encodeRgbPng(area.right - area.left, area.bottom - area.top,
                                                  screenPixels(area));
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
