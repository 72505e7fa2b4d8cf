// SPDX-License-Identifier: MIT
#pragma once

#include "watch/watch_host.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::window {

// A window as the view knows it: a Win32 view puts its HWND here, another toolkit
// whatever identifies its window. The logic only passes it on.
using WindowHandle = void*;

// The notification-area icon record, with the values of the platform's first icon
// record (88 bytes on 32-bit Windows). The window fills it once when it is created;
// every later call passes the same record with at most its icon and tip changed.
// A view turns it into the platform's own record: hIcon names which of the window's
// three hidden images gives the picture.
struct NotifyIconData {
    std::uint32_t cbSize = 0;
    WindowHandle hWnd = nullptr; // receives the notifications
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    watch::TrayIcon hIcon = watch::TrayIcon::Enabled;
    std::array<char, 64> szTip{};
};

inline constexpr std::uint32_t kNotifyIconDataSize = 88;
inline constexpr std::uint32_t kTrayIconId = 2;

// uFlags: which of the record's fields an add or a change takes.
inline constexpr std::uint32_t kNifMessage = 0x1;
inline constexpr std::uint32_t kNifIcon = 0x2;
inline constexpr std::uint32_t kNifTip = 0x4;

// The window message the icon's notifications arrive as (the user range's second).
inline constexpr std::uint32_t kTrayCallbackMessage = 0x401;

// The mouse messages a notification carries.
inline constexpr std::uint32_t kWmMouseMove = 0x200;
inline constexpr std::uint32_t kWmLButtonUp = 0x202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x203;
inline constexpr std::uint32_t kWmRButtonDown = 0x204;
inline constexpr std::uint32_t kWmMButtonUp = 0x208;

enum class NotifyIconMessage { Add = 0, Modify = 1, Delete = 2 };

// Writes the whole 64-byte tip block: at most 63 characters, then NUL bytes to the end.
void setTip(NotifyIconData& data, std::string_view tip);
// The tip up to its NUL.
std::string tipOf(const NotifyIconData& data);

} // namespace vantrel::window
