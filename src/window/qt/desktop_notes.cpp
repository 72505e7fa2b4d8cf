// SPDX-License-Identifier: MIT
#include "window/qt/desktop_notes.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

namespace vantrel::window::qt {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

} // namespace

DesktopNotes::DesktopNotes(QObject* parent, const QDBusConnection& bus)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected()) {
        return;
    }
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotes::available() const {
    if (!bus_.isConnected()) {
        return false;
    }
    const QDBusConnectionInterface* bus = bus_.interface();
    if (bus->isServiceRegistered(kService).value()) {
        return true;
    }
    // Most daemons are started by the bus at the first note.
    const QDBusReply<QStringList> startable = bus->activatableServiceNames();
    return startable.isValid() && startable.value().contains(kService);
}

void DesktopNotes::notify(const QString& title, const QString& text) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The installed desktop entry's id, where main set it: the service shows the
    // program's name and icon from it.
    const QString entry = QGuiApplication::desktopFileName();
    if (!entry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), entry);
    }
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar{1}));
    call << QCoreApplication::applicationName() << shown_ << entry << title << text
         << QStringList{kDefaultAction, tr("Open folder")} << hints << -1;
    // Never waits: a service that hangs must not stop the program.
    auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> id = *done;
        shown_ = id.isValid() ? id.value() : 0;
        done->deleteLater();
        if (shown_ != 0) {
            emit taken();
        }
    });
}

void DesktopNotes::actionInvoked(uint id, const QString& action) {
    // The service tells every program of every note's actions.
    if (id != 0 && id == shown_ && action == kDefaultAction) {
        emit clicked();
    }
}

void DesktopNotes::notificationClosed(uint id, uint) {
    if (id == shown_) {
        shown_ = 0;
    }
}

} // namespace vantrel::window::qt
