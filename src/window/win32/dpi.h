// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace vantrel::window::win32 {

// The window is laid out in pixels at 96 dots per inch; on a monitor set to more
// (150 % is 144, 200 % is 192) every figure is scaled.
inline constexpr unsigned kDesignDpi = 96;

// `pixels` at 96 DPI, scaled to `dpi` and rounded.
int scaled(int pixels, unsigned dpi);

// The DPI of the monitor `window` is on; the system's where Windows cannot say
// per window (before Windows 10).
unsigned dpiOf(HWND window);

// The outer size of a window with these styles whose client area is `width` ×
// `height` pixels at `dpi`.
SIZE windowSizeFor(int width, int height, DWORD style, DWORD exStyle, unsigned dpi);

} // namespace vantrel::window::win32
