// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace vantrel::window::qt {

// The desktop's notification service (org.freedesktop.Notifications) on the session bus,
// as KDE, GNOME, Xfce and the small notification daemons provide it. A note carries a
// "default" action, which the services run when the note itself is clicked.
class DesktopNotes : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotes(QObject* parent = nullptr,
                          const QDBusConnection& bus = QDBusConnection::sessionBus());

    // Whether a notification service runs on the bus, or would be started by it on demand.
    bool available() const;
    // Sends a note, in place of the last one where that is still up. The call does not wait
    // for the service.
    void notify(const QString& title, const QString& text);

signals:
    // The service has taken the last note.
    void taken();
    // The last note was clicked.
    void clicked();

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    // The service's number of the last note while it is up, else 0.
    uint shown_ = 0;
};

} // namespace vantrel::window::qt
