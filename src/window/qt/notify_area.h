#pragma once

#include "window/tray_icon_data.h"

#include <QIcon>
#include <QObject>

#include <cstdint>
#include <functional>

class QSystemTrayIcon;

namespace vantrel::window::qt {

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

    explicit NotifyArea(IconOf iconOf, QObject* parent = nullptr);
    ~NotifyArea() override;

    bool Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData& data);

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
    bool up_ = false;
    WindowHandle window_ = nullptr;
    std::uint32_t id_ = 0;
    std::uint32_t flags_ = 0;
    std::uint32_t callbackMessage_ = 0;
};

} // namespace vantrel::window::qt
