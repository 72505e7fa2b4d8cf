/*
 * Mimics the platform's notification-icon call on top of one QSystemTrayIcon. Callers pass a
 * NotifyIconData record. Shell_NotifyIcon checks each add, change or removal against the window
 * and id of the record that added the icon, then copies the flagged fields into the tray icon and
 * shows or hides it. Qt's click reports are mapped to mouse-message codes and sent on as queued
 * notification signals that carry the window, callback message and id recorded at that moment.
 */
#include "ui/tray_icon.h"

#include <QSystemTrayIcon>
#include <QWidget>

#include <algorithm>

namespace vantrel::ui {

void setTip(NotifyIconData& data, std::string_view tip) {
    // One byte is always kept for the NUL: a 100-character tip gives length 63, so 63 bytes are
    // copied and the last byte is zeroed.
    const std::size_t length = std::min(tip.size(), data.szTip.size() - 1);
    std::fill(std::copy_n(tip.begin(), length, data.szTip.begin()), data.szTip.end(), '\0');
}

std::string tipOf(const NotifyIconData& data) {
    // Without a NUL in the block, all 64 bytes are returned.
    const auto end = std::find(data.szTip.begin(), data.szTip.end(), '\0');
    return std::string(data.szTip.begin(), end);
}

namespace {

// The mouse message the platform's tray sends for each way Qt reports a click; zero
// for a report it has no message for.
std::uint32_t mouseMessageOf(QSystemTrayIcon::ActivationReason reason) {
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
    return 0;
}

} // namespace

NotifyArea::NotifyArea(QObject* parent) : QObject(parent), tray_(new QSystemTrayIcon(this)) {
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                const std::uint32_t mouse = mouseMessageOf(reason);
                // Dropped while no icon is up, for a reason with no mouse message, or when no add
                // or change since the last add carried kNifMessage, because each add clears
                // flags_.
                if (!up_ || mouse == 0 || !(flags_ & kNifMessage))
                    return;
                QMetaObject::invokeMethod(
                    this,
                    [this, window = window_, message = callbackMessage_, id = id_, mouse] {
                        if (window)
                            emit notification(window, message, id, mouse);
                    },
                    Qt::QueuedConnection);
            });
}

NotifyArea::~NotifyArea() = default;

bool NotifyArea::Shell_NotifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    // True only while an icon is up and the record names the same window and id as the add that
    // put it up.
    const bool same = up_ && window_ == data.hWnd && id_ == data.uID;
    switch (message) {
    case NotifyIconMessage::Add:
        if (up_ || data.cbSize != kNotifyIconDataSize)
            return false;
        window_ = data.hWnd;
        id_ = data.uID;
        flags_ = 0;
        break;
    case NotifyIconMessage::Modify:
        if (!same || data.cbSize != kNotifyIconDataSize)
            return false;
        break;
    case NotifyIconMessage::Delete:
        if (!same)
            return false;
        up_ = false;
        tray_->hide();
        return true;
    }
    // Flags accumulate: a change adds its flags to those of the add, and only the next add clears
    // them.
    flags_ |= data.uFlags;
    if (data.uFlags & kNifMessage)
        callbackMessage_ = data.uCallbackMessage;
    if (data.uFlags & kNifIcon)
        tray_->setIcon(data.hIcon);
    if (data.uFlags & kNifTip)
        tray_->setToolTip(QString::fromLocal8Bit(tipOf(data)));
    if (!up_) {
        up_ = true;
        tray_->show();
    }
    return true;
}

} // namespace vantrel::ui
