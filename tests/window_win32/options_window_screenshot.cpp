// SPDX-License-Identifier: MIT
// Takes a picture of the options window, with the settings a first start gives, as
// the system draws it on the screen, frame included, into a PNG file.
// Usage: options_window_screenshot_win32 <file.png>

#include "png-writer/png_writer.h"
#include "support/temp_dir.h"
#include "window/win32/options_window_win32.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace {

// Runs the window's messages for a while, so that it is drawn.
void settle(HWND window) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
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
    // An empty folder holds no settings file, so the window shows the defaults.
    const vantrel::test::TempDir empty;
    vantrel::window::win32::OptionsWindowWin32 window;
    window.setExecutablePath(empty / "vantrel.exe");
    window.logic().LoadSettings();
    ShowWindow(window.handle(), SW_SHOW);
    SetForegroundWindow(window.handle());
    settle(window.handle());
    // The pointer onto the window's own corner, clear of every control, so that no
    // control's hint shows.
    POINT corner{1, 1};
    ClientToScreen(window.handle(), &corner);
    SetCursorPos(corner.x, corner.y);
    settle(window.handle());

    RECT area{};
    GetWindowRect(window.handle(), &area);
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
