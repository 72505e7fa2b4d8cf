#pragma once

#include "window/tray_icon_data.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <utility>

namespace vantrel::window::win32 {

// The platform's own record for the window's tray record: NOTIFYICONDATAA in its
// first layout, whose size is 88 bytes on 32-bit Windows and 104 on 64-bit Windows
// (the window and icon handles are 8 bytes wide there), with `icon` as its picture.
NOTIFYICONDATAA platformRecord(const NotifyIconData& data, HICON icon);

// The notification area through Shell_NotifyIconA. It keeps the record of the icon
// it put up, so that the icon comes back when the taskbar is made anew (Explorer
// restarted), as a tray icon of any toolkit does.
class NotifyArea {
public:
    // The picture of each of the record's icons.
    using IconOf = std::function<HICON(watch::TrayIcon)>;

    explicit NotifyArea(IconOf iconOf) : iconOf_(std::move(iconOf)) {}

    // The platform's call with `data`; its result, which callers ignore.
    bool notifyIcon(NotifyIconMessage message, const NotifyIconData& data);

    // The message the shell broadcasts once it has made the taskbar anew.
    static UINT taskbarCreatedMessage();
    // Adds the icon again when it was up.
    void taskbarCreated();

    bool isIconUp() const { return shown_.has_value(); }

private:
    IconOf iconOf_;
    // The record of the icon that is up, as last added or changed.
    std::optional<NotifyIconData> shown_;
};

} // namespace vantrel::window::win32
