// SPDX-License-Identifier: MIT
#include "window/qt/notify_area.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <utility>

namespace vantrel::window::qt {

namespace {

// The mouse message the platform's tray sends for each way Qt reports a click; zero
// for a report it has no message for.
std::uint32_t mouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
    // Qt's single click maps to left-button-up, its context request to right-button-down, its
    // double click to left double-click, and its middle click to middle-button-up.
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return kWmLButtonUp;
    case QSystemTrayIcon::Context:
        return kWmRButtonDown;
    case QSystemTrayIcon::DoubleClick:
        return kWmLButtonDblClk;
    case QSystemTrayIcon::MiddleClick:
        return kWmMButtonUp;
    case QSystemTrayIcon::Unknown:
        break;
    }
    // Unknown leaves the switch and gives 0, which the activated handler drops.
    return 0;
}

} // namespace

bool statusTrayPresent() {
    // Outside X11 a tray is assumed. On X11 one counts only when the session bus is connected and
    // has a StatusNotifierWatcher registered.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

NotifyArea::NotifyArea(IconOf iconOf, QObject* parent, const std::function<bool()>& statusTray)
    : QObject(parent), iconOf_(std::move(iconOf)), tray_(new QSystemTrayIcon(this)),
      // Asked when Qt makes its own choice, as the icon is made.
      statusTray_(statusTray()) {
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const std::uint32_t mouse = mouseMessageOf(reason);
                // A click is dropped while the icon is down, when its reason has no message, or
                // when neither Add nor Modify has set kNifMessage.
                if (!up_ || mouse == 0 || !(flags_ & kNifMessage)) {
                    return;
                }
                // Queued on this object: when the area goes with its window, so does the
                // notification.
                QMetaObject::invokeMethod(
                    this,
                    [this, window = window_, message = callbackMessage_, id = id_, mouse] {
                        // Window, message and id are copied when the click comes in, so a Modify
                        // or Delete before this queued call runs does not change what it reports.
                        emit notification(window, message, id, mouse);
                    },
                    Qt::QueuedConnection);
            });
}

NotifyArea::~NotifyArea() = default;

void NotifyArea::setMenu(QMenu* menu) {
    // The menu is attached only when a status tray was found at construction.
    if (statusTray_) {
        tray_->setContextMenu(menu);
    }
}

bool NotifyArea::Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    // Modify and Delete apply only to the icon that is up, matched by both its window and its id.
    const bool same = up_ && window_ == data.hWnd && id_ == data.uID;
    switch (message) {
    case NotifyIconMessage::Add:
        // A second Add without a Delete in between fails, as does any record of another size.
        if (up_ || data.cbSize != kNotifyIconDataSize) {
            return false;
        }
        window_ = data.hWnd;
        id_ = data.uID;
        // Cleared so that flags from an earlier icon do not carry over to the new one.
        flags_ = 0;
        break;
    case NotifyIconMessage::Modify:
        if (!same || data.cbSize != kNotifyIconDataSize) {
            return false;
        }
        break;
    // Delete checks no size. It keeps the stored flags and callback message until the next Add
    // resets them.
    case NotifyIconMessage::Delete:
        if (!same) {
            return false;
        }
        up_ = false;
        tray_->hide();
        return true;
    }
    // Flags add up across calls: an Add with kNifMessage followed by a Modify with kNifIcon leaves
    // both set.
    flags_ |= data.uFlags;
    if (data.uFlags & kNifMessage) {
        callbackMessage_ = data.uCallbackMessage;
    }
    if (data.uFlags & kNifIcon) {
        // The icon handle is turned into a picture by the iconOf_ callback given at construction.
        tray_->setIcon(iconOf_(data.hIcon));
    }
    if (data.uFlags & kNifTip) {
        // The tip's bytes are decoded in the local 8-bit encoding.
        tray_->setToolTip(QString::fromLocal8Bit(tipOf(data)));
    }
    // The icon is shown only by the first Add after it is down; a Modify of a shown icon does not
    // show it again.
    if (!up_) {
        up_ = true;
        tray_->show();
    }
    return true;
}

} // namespace vantrel::window::qt
