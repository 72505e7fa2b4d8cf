// SPDX-License-Identifier: MIT
// The notification area that one QSystemTrayIcon provides for the window's tray record.

#include "window/qt/notify_area.h"
#include "window/tray_icon_data.h"

#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <memory>

using vantrel::watch::TrayIcon;
using vantrel::window::NotifyIconData;
using vantrel::window::NotifyIconMessage;
using vantrel::window::WindowHandle;
using vantrel::window::qt::NotifyArea;

namespace {

// The four arguments of one notification signal, stored as they were sent.
struct Notification {
    WindowHandle window;
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
};

// The notifications `area` sends from now on.
std::shared_ptr<QList<Notification>> record(NotifyArea& area) {
    // A shared pointer lets the lambda and the test hold the same list, so it outlives the
    // connection, which ends when area is destroyed.
    auto seen = std::make_shared<QList<Notification>>();
    // With area as context object, the connection is cut when area goes, and the lambda runs in
    // area's thread.
    QObject::connect(&area, &NotifyArea::notification, &area,
                     [seen](WindowHandle window, std::uint32_t message, std::uint32_t wParam,
                            std::uint32_t lParam) {
                         seen->append({window, message, wParam, lParam});
                     });
    return seen;
}

QIcon plainIcon(Qt::GlobalColor colour) {
    // A square filled with one colour, so each picture is a distinct QIcon with its own cacheKey.
    QPixmap picture(32, 32);
    picture.fill(colour);
    return QIcon(picture);
}

// A picture of its own for each of the record's icons.
class Pictures {
public:
    // NotifyArea turns a record's hIcon into a picture through this object, and the tests compare
    // cacheKey values against the same members.
    QIcon operator()(TrayIcon icon) const {
        switch (icon) {
        case TrayIcon::Enabled:
            return enabled;
        case TrayIcon::Converting:
            return converting;
        case TrayIcon::Disabled:
            return disabled;
        }
        // Only a value outside the three enumerators gets here, and it yields a null icon.
        return {};
    }

    QIcon enabled = plainIcon(Qt::blue);
    QIcon converting = plainIcon(Qt::magenta);
    QIcon disabled = plainIcon(Qt::red);
};

// A record for adding the icon: size, owner window, kTrayIconId, the message, icon and tip flags,
// the callback message, the Enabled icon and the tip "Vantrel".
NotifyIconData filledRecord(QWidget* window) {
    NotifyIconData data;
    data.cbSize = vantrel::window::kNotifyIconDataSize;
    data.hWnd = window;
    data.uID = vantrel::window::kTrayIconId;
    data.uFlags =
        vantrel::window::kNifMessage | vantrel::window::kNifIcon | vantrel::window::kNifTip;
    data.uCallbackMessage = vantrel::window::kTrayCallbackMessage;
    data.hIcon = TrayIcon::Enabled;
    vantrel::window::setTip(data, "Vantrel");
    return data;
}

} // namespace

class NotifyAreaTest : public QObject {
    Q_OBJECT

private slots:
    void addShowsChangeUpdatesInPlaceDeleteHides();
    void eachRecordIconShowsItsOwnPicture_data();
    void eachRecordIconShowsItsOwnPicture();
    void callsOutOfTurnChangeNothing_data();
    void callsOutOfTurnChangeNothing();
    void clicksArriveAsQueuedMouseMessages_data();
    void clicksArriveAsQueuedMouseMessages();
    void noClicksReportedOnceRemoved();
    void iconCarriesTheMenuOnlyInAStatusTray_data();
    void iconCarriesTheMenuOnlyInAStatusTray();

private:
    Pictures pictures_;
};

void NotifyAreaTest::addShowsChangeUpdatesInPlaceDeleteHides() {
    QWidget window;
    NotifyArea area(pictures_);
    QSystemTrayIcon& tray = area.systemTrayIcon();
    NotifyIconData data = filledRecord(&window);

    // Add returns true and shows the icon with the record's picture and tooltip.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, data));
    QVERIFY(tray.isVisible());
    QCOMPARE(tray.icon().cacheKey(), pictures_.enabled.cacheKey());
    QCOMPARE(tray.toolTip(), QStringLiteral("Vantrel"));

    data.hIcon = TrayIcon::Converting;
    vantrel::window::setTip(data, "Converting Screenshots");
    // Modify replaces the picture and tooltip on the same icon, and the icon stays visible
    // throughout.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Modify, data));
    QCOMPARE(tray.icon().cacheKey(), pictures_.converting.cacheKey());
    QCOMPARE(tray.toolTip(), QStringLiteral("Converting Screenshots"));
    QVERIFY(tray.isVisible());

    // After Delete the icon is hidden, and isIconUp reports it gone.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Delete, data));
    QVERIFY(!tray.isVisible());
    QVERIFY(!area.isIconUp());
}

void NotifyAreaTest::eachRecordIconShowsItsOwnPicture_data() {
    QTest::addColumn<int>("icon");
    QTest::newRow("watching") << int(TrayIcon::Enabled);
    QTest::newRow("converting") << int(TrayIcon::Converting);
    QTest::newRow("disabled") << int(TrayIcon::Disabled);
}

void NotifyAreaTest::eachRecordIconShowsItsOwnPicture() {
    QFETCH(int, icon);
    QWidget window;
    NotifyArea area(pictures_);
    NotifyIconData data = filledRecord(&window);
    data.hIcon = static_cast<TrayIcon>(icon);
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, data));
    // The icon shown must be the very picture Pictures gives for that hIcon.
    QCOMPARE(area.systemTrayIcon().icon().cacheKey(), pictures_(data.hIcon).cacheKey());
}

void NotifyAreaTest::callsOutOfTurnChangeNothing_data() {
    QTest::addColumn<bool>("upBefore");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("id");

    // Each row is a call that must return false and leave the area as it was: a change or removal
    // with no icon up, a second add, or a removal under an id other than kTrayIconId.
    QTest::newRow("change of an icon that is not up brings none back")
        << false << int(NotifyIconMessage::Modify) << int(vantrel::window::kTrayIconId);
    QTest::newRow("removal of an icon that is not up")
        << false << int(NotifyIconMessage::Delete) << int(vantrel::window::kTrayIconId);
    QTest::newRow("second add while up")
        << true << int(NotifyIconMessage::Add) << int(vantrel::window::kTrayIconId);
    QTest::newRow("removal of another identifier keeps ours")
        << true << int(NotifyIconMessage::Delete) << 7;
}

void NotifyAreaTest::callsOutOfTurnChangeNothing() {
    QFETCH(bool, upBefore);
    QFETCH(int, message);
    QFETCH(int, id);

    QWidget window;
    NotifyArea area(pictures_);
    const NotifyIconData first = filledRecord(&window);
    if (upBefore) {
        QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, first));
    }

    // The call carries a different icon and tip, so if it had any effect the picture and tooltip
    // checks would catch it.
    NotifyIconData call = filledRecord(&window);
    call.uID = static_cast<std::uint32_t>(id);
    call.hIcon = TrayIcon::Disabled;
    vantrel::window::setTip(call, "Moving Screenshots");
    QVERIFY(!area.Shell_NotifyIcon(static_cast<NotifyIconMessage>(message), call));

    // When an icon was up before the call, it must still be up afterwards with its first picture
    // and "Vantrel" tooltip.
    QCOMPARE(area.isIconUp(), upBefore);
    QCOMPARE(area.systemTrayIcon().isVisible(), upBefore);
    if (upBefore) {
        QCOMPARE(area.systemTrayIcon().icon().cacheKey(), pictures_.enabled.cacheKey());
        QCOMPARE(area.systemTrayIcon().toolTip(), QStringLiteral("Vantrel"));
    }
}

void NotifyAreaTest::clicksArriveAsQueuedMouseMessages_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<uint>("mouseMessage");

    QTest::newRow("left click is the left button's release")
        << int(QSystemTrayIcon::Trigger) << uint(vantrel::window::kWmLButtonUp);
    QTest::newRow("context request is the right button's press")
        << int(QSystemTrayIcon::Context) << uint(vantrel::window::kWmRButtonDown);
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick)
                                  << uint(vantrel::window::kWmLButtonDblClk);
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick)
                                  << uint(vantrel::window::kWmMButtonUp);
}

void NotifyAreaTest::clicksArriveAsQueuedMouseMessages() {
    QFETCH(int, reason);
    QFETCH(uint, mouseMessage);

    QWidget window;
    NotifyArea area(pictures_);
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, filledRecord(&window)));
    const auto notifications = record(area);

    // Emitting activated stands in for the tray's mouse event. The count is still 0 right after
    // it, which shows the notification was queued; QTRY lets the event loop deliver it.
    emit area.systemTrayIcon().activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    // Never from inside the tray's own mouse handling: a handler may remove the icon.
    QCOMPARE(notifications->size(), 0);
    QTRY_COMPARE(notifications->size(), 1);

    const Notification& seen = notifications->front();
    // The notification carries the record's window and callback message, kTrayIconId as wParam,
    // and the mouse message for the reason as lParam.
    QCOMPARE(seen.window, static_cast<WindowHandle>(&window));
    QCOMPARE(seen.message, vantrel::window::kTrayCallbackMessage);
    QCOMPARE(seen.wParam, vantrel::window::kTrayIconId);
    QCOMPARE(seen.lParam, std::uint32_t{mouseMessage});
}

void NotifyAreaTest::noClicksReportedOnceRemoved() {
    QWidget window;
    NotifyArea area(pictures_);
    const NotifyIconData data = filledRecord(&window);
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, data));
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Delete, data));
    // The recorder is attached after the removal, and the 50 ms wait gives any queued notification
    // time to arrive; none may come.
    const auto notifications = record(area);

    emit area.systemTrayIcon().activated(QSystemTrayIcon::Trigger);
    QTest::qWait(50);
    QCOMPARE(notifications->size(), 0);
}

void NotifyAreaTest::iconCarriesTheMenuOnlyInAStatusTray_data() {
    QTest::addColumn<bool>("statusTray");
    QTest::newRow("status tray: the panel shows the menu the icon exports") << true;
    // There Qt would open the icon's own menu as well as the window's.
    QTest::newRow("X11 tray: the window opens the menu") << false;
}

void NotifyAreaTest::iconCarriesTheMenuOnlyInAStatusTray() {
    QFETCH(bool, statusTray);
    QWidget window;
    QMenu menu;
    // The third argument replaces the check for a status tray with the row's fixed answer.
    NotifyArea area(pictures_, nullptr, [statusTray] { return statusTray; });

    area.setMenu(&menu);

    QCOMPARE(area.inStatusTray(), statusTray);
    // The menu is set on the QSystemTrayIcon only in a status tray; in an X11 tray the icon has no
    // context menu.
    QCOMPARE(area.systemTrayIcon().contextMenu(), statusTray ? &menu : nullptr);
    // Either way the right button is reported: a status tray may ask the icon for its menu.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, filledRecord(&window)));
    const auto notifications = record(area);
    emit area.systemTrayIcon().activated(QSystemTrayIcon::Context);
    QTRY_COMPARE(notifications->size(), 1);
    // A Context activation is reported as the right button's press, whatever kind of tray holds
    // the icon.
    QCOMPARE(notifications->front().lParam, vantrel::window::kWmRButtonDown);
}

QTEST_MAIN(NotifyAreaTest)
#include "notify_area_test.moc"
