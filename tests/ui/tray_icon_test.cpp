// The tray icon record and the notification area that one QSystemTrayIcon provides.

#include "ui/tray_icon.h"

#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

using vantrel::ui::NotifyArea;
using vantrel::ui::NotifyIconData;
using vantrel::ui::NotifyIconMessage;

namespace {

// Holds one emission of NotifyArea::notification, with the same fields as the signal's arguments.
struct Notification {
    QWidget* window;
    std::uint32_t message;
    std::uint32_t wParam;
    std::uint32_t lParam;
};

// The notifications `area` sends from now on.
std::shared_ptr<QList<Notification>> record(NotifyArea& area) {
    // The lambda and the caller share this list, so it lasts as long as either one does. Passing
    // area as the connection's context object drops the connection when area is destroyed.
    auto seen = std::make_shared<QList<Notification>>();
    QObject::connect(
        &area, &NotifyArea::notification, &area,
        [seen](QWidget* window, std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) {
            seen->append({window, message, wParam, lParam});
        });
    return seen;
}

// Each call builds a new QIcon, so its cacheKey tells it apart from every other icon in these
// tests.
QIcon plainIcon(Qt::GlobalColor colour) {
    QPixmap picture(32, 32);
    picture.fill(colour);
    return QIcon(picture);
}

// A record ready for an Add, with message, icon and tip flags, our identifier, the callback
// message, a blue icon and the tip "Vantrel".
NotifyIconData filledRecord(QWidget* window) {
    NotifyIconData data;
    data.cbSize = vantrel::ui::kNotifyIconDataSize;
    data.hWnd = window;
    data.uID = vantrel::ui::kTrayIconId;
    data.uFlags = vantrel::ui::kNifMessage | vantrel::ui::kNifIcon | vantrel::ui::kNifTip;
    data.uCallbackMessage = vantrel::ui::kTrayCallbackMessage;
    data.hIcon = plainIcon(Qt::blue);
    vantrel::ui::setTip(data, "Vantrel");
    return data;
}

} // namespace

class TrayIconTest : public QObject {
    Q_OBJECT

private slots:
    void tipFillsTheWholeBlock_data();
    void tipFillsTheWholeBlock();
    void addShowsChangeUpdatesInPlaceDeleteHides();
    void callsOutOfTurnChangeNothing_data();
    void callsOutOfTurnChangeNothing();
    void clicksArriveAsQueuedMouseMessages_data();
    void clicksArriveAsQueuedMouseMessages();
    void noClicksReportedOnceRemoved();
};

void TrayIconTest::tipFillsTheWholeBlock_data() {
    QTest::addColumn<QByteArray>("previous");
    QTest::addColumn<QByteArray>("tip");
    QTest::addColumn<QByteArray>("stored");

    // A shorter tip written after a longer one must zero the rest of the block, not only the byte
    // after the text.
    QTest::newRow("shorter tip leaves no tail of the longer one")
        << QByteArray("Converting Screenshots") << QByteArray("Vantrel") << QByteArray("Vantrel");
    // The block holds 63 characters plus the terminating NUL, so 80 characters are cut to 63.
    QTest::newRow("63 characters fit with their NUL")
        << QByteArray() << QByteArray(63, 'x') << QByteArray(63, 'x');
    QTest::newRow("a longer tip is cut to 63 characters")
        << QByteArray() << QByteArray(80, 'y') << QByteArray(63, 'y');
    QTest::newRow("empty tip") << QByteArray("Vantrel") << QByteArray() << QByteArray();
}

void TrayIconTest::tipFillsTheWholeBlock() {
    QFETCH(QByteArray, previous);
    QFETCH(QByteArray, tip);
    QFETCH(QByteArray, stored);

    NotifyIconData data;
    vantrel::ui::setTip(data, previous.toStdString());
    vantrel::ui::setTip(data, tip.toStdString());

    QCOMPARE(QByteArray::fromStdString(vantrel::ui::tipOf(data)), stored);
    // Checks every byte past the stored text up to the end of szTip.
    QVERIFY(std::all_of(data.szTip.begin() + stored.size(), data.szTip.end(),
                        [](char c) { return c == '\0'; }));
}

void TrayIconTest::addShowsChangeUpdatesInPlaceDeleteHides() {
    QWidget window;
    NotifyArea area;
    QSystemTrayIcon& tray = area.systemTrayIcon();
    NotifyIconData data = filledRecord(&window);

    // Shell_NotifyIcon returns true when the request succeeds and false when it is refused.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, data));
    QVERIFY(tray.isVisible());
    // Equal cacheKeys show the tray holds the very icon from the record, not a copy made from it.
    QCOMPARE(tray.icon().cacheKey(), data.hIcon.cacheKey());
    QCOMPARE(tray.toolTip(), QStringLiteral("Vantrel"));

    data.hIcon = plainIcon(Qt::magenta);
    vantrel::ui::setTip(data, "Converting Screenshots");
    // Modify updates the icon and tip on the same QSystemTrayIcon and keeps it visible.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Modify, data));
    QCOMPARE(tray.icon().cacheKey(), data.hIcon.cacheKey());
    QCOMPARE(tray.toolTip(), QStringLiteral("Converting Screenshots"));
    QVERIFY(tray.isVisible());

    // Delete hides the tray icon and clears isIconUp, so later Modify or Delete calls are out of
    // turn.
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Delete, data));
    QVERIFY(!tray.isVisible());
    QVERIFY(!area.isIconUp());
}

void TrayIconTest::callsOutOfTurnChangeNothing_data() {
    QTest::addColumn<bool>("upBefore");
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("id");

    // Each row is a request out of turn: Modify or Delete with no icon up, a second Add, or a
    // Delete for identifier 7 while ours is up.
    QTest::newRow("change of an icon that is not up brings none back")
        << false << int(NotifyIconMessage::Modify) << int(vantrel::ui::kTrayIconId);
    QTest::newRow("removal of an icon that is not up")
        << false << int(NotifyIconMessage::Delete) << int(vantrel::ui::kTrayIconId);
    QTest::newRow("second add while up")
        << true << int(NotifyIconMessage::Add) << int(vantrel::ui::kTrayIconId);
    QTest::newRow("removal of another identifier keeps ours")
        << true << int(NotifyIconMessage::Delete) << 7;
}

void TrayIconTest::callsOutOfTurnChangeNothing() {
    QFETCH(bool, upBefore);
    QFETCH(int, message);
    QFETCH(int, id);

    QWidget window;
    NotifyArea area;
    const NotifyIconData first = filledRecord(&window);
    if (upBefore)
        QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, first));

    // The second call differs from the first in icon and tip, so any change it made would show on
    // the tray.
    NotifyIconData call = filledRecord(&window);
    call.uID = static_cast<std::uint32_t>(id);
    call.hIcon = plainIcon(Qt::red);
    vantrel::ui::setTip(call, "Moving Screenshots");
    // Every out-of-turn request is refused with false.
    QVERIFY(!area.Shell_NotifyIcon(static_cast<NotifyIconMessage>(message), call));

    QCOMPARE(area.isIconUp(), upBefore);
    QCOMPARE(area.systemTrayIcon().isVisible(), upBefore);
    // When an icon was up, it still has the first record's icon and tip.
    if (upBefore) {
        QCOMPARE(area.systemTrayIcon().icon().cacheKey(), first.hIcon.cacheKey());
        QCOMPARE(area.systemTrayIcon().toolTip(), QStringLiteral("Vantrel"));
    }
}

// Each tray activation reason maps to the mouse message the window receives as lParam.
void TrayIconTest::clicksArriveAsQueuedMouseMessages_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<uint>("mouseMessage");

    QTest::newRow("left click is the left button's release")
        << int(QSystemTrayIcon::Trigger) << uint(vantrel::ui::kWmLButtonUp);
    QTest::newRow("context request is the right button's press")
        << int(QSystemTrayIcon::Context) << uint(vantrel::ui::kWmRButtonDown);
    QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick)
                                  << uint(vantrel::ui::kWmLButtonDblClk);
    QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick)
                                  << uint(vantrel::ui::kWmMButtonUp);
}

void TrayIconTest::clicksArriveAsQueuedMouseMessages() {
    QFETCH(int, reason);
    QFETCH(uint, mouseMessage);

    QWidget window;
    NotifyArea area;
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, filledRecord(&window)));
    // Recording starts after the Add, so only the click below is counted.
    const auto notifications = record(area);

    // Emitting activated directly stands in for a real click on the tray icon.
    emit area.systemTrayIcon().activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
    // Never from inside the tray's own mouse handling: a handler may remove the icon.
    QCOMPARE(notifications->size(), 0);
    // QTRY_COMPARE runs the event loop until the queued notification arrives or the wait times
    // out.
    QTRY_COMPARE(notifications->size(), 1);

    const Notification& seen = notifications->front();
    QCOMPARE(seen.window, &window);
    QCOMPARE(seen.message, vantrel::ui::kTrayCallbackMessage);
    // The icon's identifier arrives as wParam and the callback message as message, as set in
    // filledRecord.
    QCOMPARE(seen.wParam, vantrel::ui::kTrayIconId);
    QCOMPARE(seen.lParam, std::uint32_t{mouseMessage});
}

void TrayIconTest::noClicksReportedOnceRemoved() {
    QWidget window;
    NotifyArea area;
    const NotifyIconData data = filledRecord(&window);
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Add, data));
    QVERIFY(area.Shell_NotifyIcon(NotifyIconMessage::Delete, data));
    const auto notifications = record(area);

    emit area.systemTrayIcon().activated(QSystemTrayIcon::Trigger);
    // Running the event loop for 50 ms gives any queued notification time to arrive before the
    // count is checked.
    QTest::qWait(50);
    QCOMPARE(notifications->size(), 0);
}

// QTEST_MAIN supplies main(). The .moc include is needed for the Q_OBJECT class defined in this
// file.
QTEST_MAIN(TrayIconTest)
#include "tray_icon_test.moc"
