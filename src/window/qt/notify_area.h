// SPDX-License-Identifier: MIT
#pragma once

#include "window/tray_icon_data.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>

class QMenu;
class QSystemTrayIcon;

namespace vantrel::window::qt {

// Whether Qt puts tray icons into a status tray (a StatusNotifierItem host, as KDE,
// Xfce and GNOME with its AppIndicator extension run) rather than an X11 (XEmbed) one.
// On X11 it does when a StatusNotifierWatcher runs on the session bus; away from X11
// there is no other kind of tray.
bool statusTrayPresent();

// The notification area, holding at most one icon, the program's, as one
// QSystemTrayIcon driven by the window's tray record. Adding shows it, changing sets
// its picture and tip in place (hiding and showing it again would make the tray report
// clicks twice), removing hides it. A change or removal of an icon that is not up, and
// an add of one that is, do nothing and answer false, as the platform's call does;
// callers ignore it.
class NotifyArea : public QObject {
    Q_OBJECT

public:
    // The picture of each of the record's icons.
    using IconOf = std::function<QIcon(watch::TrayIcon)>;

    // `statusTray` tells, as the icon is made, whether it goes to a status tray.
    explicit NotifyArea(IconOf iconOf, QObject* parent = nullptr,
                        const std::function<bool()>& statusTray = statusTrayPresent);
    ~NotifyArea() override;

    bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData& data);

    // The menu of the icon's right button. A status tray shows it itself, from the menu
    // the icon exports over D-Bus, and Qt exports one only for an icon that has a context
    // menu: there the icon carries `menu`. An X11 tray reports the right button and the
    // window pops the menu up, so there the icon carries none (Qt would pop it up itself
    // as well).
    void setMenu(QMenu* menu);
    bool inStatusTray() const { return statusTray_; }

    bool isIconUp() const { return up_; }
    QSystemTrayIcon& systemTrayIcon() const { return *tray_; }

signals:
    // A mouse message over the icon, sent to the record's window like the platform's
    // callback message: through the event queue, never from inside the tray's own
    // mouse handling, so that a handler may remove the icon.
    void notification(WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                      std::uint32_t lParam);

private:
    IconOf iconOf_;
    QSystemTrayIcon* tray_;
    bool statusTray_;
    bool up_ = false;
    WindowHandle window_ = nullptr;
    std::uint32_t id_ = 0;
    std::uint32_t flags_ = 0;
    std::uint32_t callbackMessage_ = 0;
};

} // namespace vantrel::window::qt
