// SPDX-License-Identifier: MIT
#pragma once

#include "window/tray_icon_data.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace vantrel::window::win32 {

// The platform's own record for the window's tray record: NOTIFYICONDATAA in its
// first layout, whose size is 88 bytes on 32-bit Windows and 104 on 64-bit Windows
// (the window and icon handles are 8 bytes wide there), with `icon` as its picture.
NOTIFYICONDATAA platformRecord(const NotifyIconData& data, HICON icon);

// The balloon note on the icon of `data`: a change of that icon (NIM_MODIFY) that takes
// only the note (NIF_INFO), an information note with `title` and `text` cut to the
// record's 63 and 255 characters. The wide record of the second layout, the first that
// holds a note, so that any text shows as it is.
NOTIFYICONDATAW balloonRecord(const NotifyIconData& data, const std::string& title,
                              const std::string& text);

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

    // Shows a balloon note on the icon that is up, through Shell_NotifyIconW; false, with
    // nothing done, while no icon is up. A click on the note reaches the record's window
    // as its callback message with NIN_BALLOONUSERCLICK.
    bool showBalloon(const std::string& title, const std::string& text);
    // Where the balloon's record goes; by default Shell_NotifyIconW. Tests look at it.
    using BalloonCall = std::function<bool(const NOTIFYICONDATAW& record)>;
    void setBalloonCall(BalloonCall call) { balloonCall_ = std::move(call); }

private:
    IconOf iconOf_;
    // The record of the icon that is up, as last added or changed.
    std::optional<NotifyIconData> shown_;
    BalloonCall balloonCall_;
};

} // namespace vantrel::window::win32
