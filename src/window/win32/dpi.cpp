// SPDX-License-Identifier: MIT
#include "window/win32/dpi.h"

namespace vantrel::window::win32 {

namespace {

// Looked up at run time: the per-monitor calls came with Windows 10 (1607), and
// an import of them would stop the program from starting on older systems.
template <typename Function> Function user32Function(const char* name) {
    // GetModuleHandleW takes no reference, so nothing is freed. A missing module and a missing
    // function both give null, which the callers treat as "use the older call".
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr
               ? nullptr
               : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

} // namespace

// MulDiv multiplies before dividing and rounds to the nearest. At 144 DPI, 10 pixels give
// 10·144/96 = 15, and 7 pixels give 10.5, rounded to 11.
int scaled(int pixels, unsigned dpi) {
    return MulDiv(pixels, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

unsigned dpiOf(HWND window) {
    // The function-local static looks the function up once per process.
    static const auto getDpiForWindow = user32Function<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        // A zero from it falls through to the screen's system-wide DPI.
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // A failed query yields the design DPI, so figures are never scaled to zero.
    return dpi > 0 ? static_cast<unsigned>(dpi) : kDesignDpi;
}

SIZE windowSizeFor(int width, int height, DWORD style, DWORD exStyle, unsigned dpi) {
    static const auto adjustForDpi =
        user32Function<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    RECT frame{0, 0, width, height};
    // The system-DPI adjustment is used when the per-DPI call is missing or fails. FALSE: the
    // window has no menu bar.
    if (adjustForDpi == nullptr || !adjustForDpi(&frame, style, FALSE, exStyle, dpi)) {
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace vantrel::window::win32
