// SPDX-License-Identifier: MIT
// The note after a run, from the real window on an X display with a notification area,
// and a notification service of the test's own on a private session bus.

#include "support/child_process.h"
#include "support/xvfb_server.h"
#include "window/qt/desktop_notes.h"
#include "window/qt/notify_area.h"
#include "window/qt/options_window_qt.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using vantrel::test::ChildOptions;
using vantrel::test::ChildProcess;
using vantrel::window::qt::OptionsWindowQt;

namespace {

// One wait limit for the bus daemon, the status tray host and the polling loops; the QTRY waits
// below use the same 20000 ms.
constexpr auto kDeadline = std::chrono::seconds(20);
// The name and object path of the desktop notification service. NotificationService exports both,
// and the window's notes are expected to arrive there.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// main fills this from the address dbus-daemon prints, before any test runs. Each
// NotificationService connects with it, so it must be set before the first init.
std::string sessionBusAddress;
// Qt picks its kind of tray once for the process, at the first tray icon: a run of its
// own puts the icon into a status tray, started before the first window.
ChildProcess* statusTray = nullptr;

// A notification service as a desktop runs one, on a connection of its own: it keeps each
// note it is sent and raises the signals a click on a note raises.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as received, together with the id it was answered with, so that tests can
    // check every argument.
    struct Note {
        QString app;
        uint replaces = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
    };

    // The service gets a connection of its own, named "notification-service", so it is a separate
    // peer on the bus from the application's session connection.
    NotificationService()
        : bus_(QDBusConnection::connectToBus(QString::fromStdString(sessionBusAddress),
                                             QStringLiteral("notification-service"))) {
        // ExportAllSlots makes the public slots callable over D-Bus under the interface named in
        // Q_CLASSINFO. The object is exported here, but the name is claimed only by start.
        bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
    }
    // The name is released before the object is unexported, so no caller can reach the name while
    // its object is gone.
    ~NotificationService() override {
        stop();
        bus_.unregisterObject(kPath);
    }

    // Tests that never call start leave kService unowned; that is how the balloon case and the
    // nothing-shows case run without a service.
    bool start() { return bus_.registerService(kService); }
    void stop() { bus_.unregisterService(kService); }

    // A click on one of the actions of the note `id`.
    void invoke(uint id, const QString& action) {
        // The signal goes out from kPath with interface kService, carrying the note id and the
        // action key.
        QDBusMessage invoked =
            QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        invoked << id << action;
        bus_.send(invoked);
    }
    // The note `id` goes, as after a click (reason 2, dismissed).
    void close(uint id) {
        QDBusMessage closed =
            QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
        // 2U keeps the reason unsigned, so it is marshalled as a uint32 in the signal.
        closed << id << 2U;
        bus_.send(closed);
    }
    // A click on the note itself.
    void click(uint id) {
        // Action first, close second, both on the same connection: the window sees them in that
        // order.
        invoke(id, QStringLiteral("default"));
        close(id);
    }

    // Every Notify call, appended in the order of arrival; tests read it directly.
    QList<Note> notes;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        // A nonzero replaces keeps that id. Otherwise ids count up from 41, because lastId_ starts
        // at 40 and is incremented first; the first note of each test gets 41.
        const uint id = replaces != 0 ? replaces : ++lastId_;
        notes.append({app, replaces, icon, summary, body, actions, hints, timeout, id});
        return id;
    }
    // This service reports only the "actions" and "body" capabilities.
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    // Requests to close are accepted and ignored, so notes keeps every note it was sent.
    void CloseNotification(uint) {}

private:
    QDBusConnection bus_;
    uint lastId_ = 40;
};

} // namespace

class NoteTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noteGoesToTheNotificationServiceAndItsClickOpensTheFolder_data();
    void noteGoesToTheNotificationServiceAndItsClickOpensTheFolder();
    void clicksOnOtherNotesOpenNothing();
    void aSecondNoteTakesThePlaceOfOneStillUp();
    void withoutAServiceTheIconShowsABalloonThatOpensTheFolder();
    void withNeitherServiceNorTrayNothingShows();
    void silencedOrWithTheWindowShownNoNoteGoesOut_data();
    void silencedOrWithTheWindowShownNoNoteGoesOut();

private:
    // The window of a start after the first, with `lines` in its settings file.
    void create(const QStringList& lines, bool trayAvailable = true);
    void note();
    QWidget* balloon() const;

    // These are made afresh in init and dropped in cleanup. The temporary folder holds the
    // settings file and sits under the executable path, so each test starts from settings of its
    // own.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<NotificationService> service_;
    std::unique_ptr<OptionsWindowQt> window_;
    // URLs the window asked to open, collected by the opener installed in create, so tests can
    // check what would have been opened.
    QList<QUrl> opened_;
    QString folder_;
};

void NoteTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    folder_ = dir_->filePath(QStringLiteral("ScreenShots"));
    service_ = std::make_unique<NotificationService>();
    opened_.clear();
}

void NoteTest::cleanup() {
    // The parts are torn down in reverse order of their making: the window first, since it was
    // built on the service and on files in the folder.
    window_.reset();
    service_.reset();
    dir_.reset();
}

void NoteTest::create(const QStringList& lines, bool trayAvailable) {
    QFile file(dir_->filePath(QStringLiteral("vantrel.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each settings file marks a start after the first with firstrun=0 and also sets disable=1;
    // callers append Minimized= and Notify= lines.
    file.write("[Settings]\r\nfirstrun=0\r\ndisable=1\r\n");
    for (const QString& line : lines) {
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    }
    file.close();
    window_ = std::make_unique<OptionsWindowQt>();
    window_->setExecutablePath(dir_->filePath(QStringLiteral("vantrel")));
    // The tray check is replaced by the fixed answer, so the "none" row and the test with neither
    // service nor tray run as if no tray existed, even though trayer is up.
    window_->setTrayAvailability([trayAvailable] { return trayAvailable; });
    window_->setUrlOpener([this](const QUrl& url) { opened_.append(url); });
    // The executable path, tray check and opener are all set before FormCreate runs, so it starts
    // with them in place.
    window_->logic().FormCreate();
}

void NoteTest::note() {
    // folder_ is the path a click on the note is expected to open. It is a name inside the
    // temporary folder and is never created.
    window_->logic().showRunNote("12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB",
                                 folder_.toStdString());
}

// Qt's own balloon is a visible top-level widget of class QBalloonTip; it is found by its class
// name.
QWidget* NoteTest::balloon() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QBalloonTip") == 0) {
            return widget;
        }
    }
    return nullptr;
}

void NoteTest::noteGoesToTheNotificationServiceAndItsClickOpensTheFolder_data() {
    QTest::addColumn<QString>("tray");
    // When main started a status tray host, this test is the only one run, and it has only the
    // status row; otherwise it has the two rows below.
    if (statusTray != nullptr) {
        QTest::newRow("icon in a status tray") << "status";
        return;
    }
    QTest::newRow("icon in an X11 tray") << "x11";
    QTest::newRow("no tray: window minimised into the taskbar") << "none";
}

void NoteTest::noteGoesToTheNotificationServiceAndItsClickOpensTheFolder() {
    QFETCH(QString, tray);
    QVERIFY(service_->start());
    // The "none" row tells the window that there is no tray. With Minimized=1 the window is then
    // minimised into the taskbar, as the isMinimized check below expects.
    create({QStringLiteral("Minimized=1")}, tray != QLatin1String("none"));
    if (tray == QLatin1String("status")) {
        QVERIFY(window_->notifyArea().inStatusTray());
        // The status tray learns of the icon over the bus, as the event loop runs.
        std::optional<std::string> registered;
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!registered && std::chrono::steady_clock::now() < end) {
            registered = statusTray->readLine(std::chrono::milliseconds(10));
            QTest::qWait(10);
        }
        QVERIFY(registered.has_value());
        // rfind at position 0 succeeds only if the line starts with "registered ".
        QVERIFY(registered->rfind("registered ", 0) == 0);
    } else {
        QVERIFY(!window_->notifyArea().inStatusTray());
    }
    QCOMPARE(window_->isMinimized(), tray == QLatin1String("none"));

    // taken is counted in order to wait until the window has the service's answer to Notify,
    // before the note is checked.
    QSignalSpy taken(&window_->desktopNotes(), &vantrel::window::qt::DesktopNotes::taken);
    note();
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, 20000);
    QCOMPARE(service_->notes.size(), 1);
    const NotificationService::Note& sent = service_->notes.front();
    // main sets no application name, so the note carries the name of the test executable.
    QCOMPARE(sent.app, QStringLiteral("note_test"));
    QCOMPARE(sent.replaces, 0U);
    QCOMPARE(sent.summary, QStringLiteral("Vantrel"));
    QCOMPARE(sent.body,
             QString::fromUtf8("12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 MB"));
    // There are two entries because actions go in pairs of key and label; the key must be
    // "default", which is the one click sends.
    QCOMPARE(sent.actions.value(0), QStringLiteral("default"));
    QCOMPARE(sent.actions.size(), 2);
    // Urgency 1 is "normal" in the notification specification, and a timeout of -1 leaves the
    // display time to the server.
    QCOMPARE(sent.hints.value(QStringLiteral("urgency")).toInt(), 1);
    QCOMPARE(sent.timeout, -1);
    // When a service has taken the note, the tray icon must not show a balloon as well, and
    // nothing may be opened before a click.
    QVERIFY(balloon() == nullptr);
    QVERIFY(opened_.isEmpty());

    // The click arrives as signals on the service's connection, so opened_ fills only after the
    // window's event loop delivers them; hence the wait.
    service_->click(sent.id);
    QTRY_COMPARE_WITH_TIMEOUT(opened_.size(), 1, 20000);
    QCOMPARE(opened_.front(), QUrl::fromLocalFile(folder_));
}

void NoteTest::clicksOnOtherNotesOpenNothing() {
    QVERIFY(service_->start());
    create({QStringLiteral("Minimized=1")});
    QSignalSpy taken(&window_->desktopNotes(), &vantrel::window::qt::DesktopNotes::taken);
    note();
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, 20000);
    const uint id = service_->notes.front().id;
    // A click on another program's note, and on another action of ours.
    service_->click(id + 100);
    service_->invoke(id, QStringLiteral("other"));
    // The click on our note comes after them on the same connection: once it has been
    // seen, so have they.
    service_->click(id);
    QTRY_COMPARE_WITH_TIMEOUT(opened_.size(), 1, 20000);
    // Exactly one URL was opened: neither the foreign click nor the "other" action opened
    // anything.
    QCOMPARE(opened_.front(), QUrl::fromLocalFile(folder_));
}

void NoteTest::aSecondNoteTakesThePlaceOfOneStillUp() {
    QVERIFY(service_->start());
    create({QStringLiteral("Minimized=1")});
    QSignalSpy taken(&window_->desktopNotes(), &vantrel::window::qt::DesktopNotes::taken);
    note();
    // The service's number for the first note has come back before the second note goes.
    QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, 20000);
    QCOMPARE(service_->notes.size(), 1);
    // No close was signalled, so the first note is still up when the second one goes.
    note();
    QTRY_COMPARE_WITH_TIMEOUT(service_->notes.size(), 2, 20000);
    // The second Notify carries the first note's id in replaces, and the service answers it with
    // the same id.
    QCOMPARE(service_->notes[1].replaces, service_->notes[0].id);
}

void NoteTest::withoutAServiceTheIconShowsABalloonThatOpensTheFolder() {
    // start is never called, so kService has no owner and the window finds no service.
    create({QStringLiteral("Minimized=1")});
    QVERIFY(window_->notifyArea().isIconUp());
    note();
    QTRY_VERIFY_WITH_TIMEOUT(balloon() != nullptr, 20000);
    QWidget* shown = balloon();
    QVERIFY(service_->notes.isEmpty());
    QVERIFY(opened_.isEmpty());

    // The point (10,10) lies inside the balloon, and a left click there counts as clicking the
    // note.
    QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The check comes straight after the click with no wait, so the opener must be called while
    // the click is handled.
    QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(folder_)});
    // A second message of the icon, from another part, would find no note to open.
    emit window_->notifyArea().systemTrayIcon().messageClicked();
    // Still one URL: after the first click the window has no pending folder left to open.
    QCOMPARE(opened_.size(), 1);
}

void NoteTest::withNeitherServiceNorTrayNothingShows() {
    create({QStringLiteral("Minimized=1")}, false);
    QVERIFY(window_->isMinimized());
    note();
    // One pass of the event loop handles anything the note queued; even after it, no balloon may
    // be up.
    QCoreApplication::processEvents();
    QVERIFY(balloon() == nullptr);
    QVERIFY(opened_.isEmpty());
}

// There are two ways in which no note may go out: minimised with Notify=0, or notes on with the
// window not minimised.
void NoteTest::silencedOrWithTheWindowShownNoNoteGoesOut_data() {
    QTest::addColumn<QString>("minimized");
    QTest::addColumn<QString>("notify");
    QTest::newRow("Notify=0") << "1"
                              << "0";
    QTest::newRow("window shown") << "0"
                                  << "1";
}

void NoteTest::silencedOrWithTheWindowShownNoNoteGoesOut() {
    QFETCH(QString, minimized);
    QFETCH(QString, notify);
    QVERIFY(service_->start());
    create({QStringLiteral("Minimized=") + minimized, QStringLiteral("Notify=") + notify});
    note();
    // A note straight to the service comes after anything the window may have sent.
    window_->desktopNotes().notify(QStringLiteral("barrier"), QStringLiteral("barrier"));
    QTRY_VERIFY_WITH_TIMEOUT(!service_->notes.isEmpty(), 20000);
    // Only the barrier arrived, so the window sent nothing.
    QCOMPARE(service_->notes.size(), 1);
    QCOMPARE(service_->notes.front().summary, QStringLiteral("barrier"));
    QVERIFY(balloon() == nullptr);
}

int main(int argc, char* argv[]) {
    try {
        // An X display with a window manager and a notification area, and a session bus,
        // all of the test's own.
        vantrel::test::XvfbServer x;
        x.startWindowManager();
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        QTemporaryDir busFolder;
        const QString config = busFolder.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the bus's configuration");
        }
        // The bus listens on a socket in the temporary folder, and its policy allows any send, any
        // eavesdropping and any name to be owned.
        file.write(("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                    "<busconfig><type>session</type><listen>unix:path=" +
                    busFolder.filePath(QStringLiteral("bus")).toStdString() +
                    "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                    "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                    "<allow own=\"*\"/></policy></busconfig>\n")
                       .c_str());
        file.close();
        ChildOptions busOptions;
        // --print-address=1 writes the bus address to stdout, which is piped here and read as the
        // first line.
        busOptions.pipeStdout = true;
        ChildProcess bus({"dbus-daemon", "--config-file=" + config.toStdString(), "--nofork",
                          "--nopidfile", "--print-address=1"},
                         busOptions);
        const auto address = bus.readLine(kDeadline);
        if (!address || address->empty()) {
            throw std::runtime_error("dbus-daemon did not start");
        }
        sessionBusAddress = *address;
        // The address is set before QApplication is built, so the application's own session
        // connection also goes to this private bus.
        setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
        ChildOptions trayOptions;
        trayOptions.environment = {{"DISPLAY", x.display()}};
        // trayer gets the test's display and provides the X11 notification area that the icon
        // docks in.
        ChildProcess tray({"trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                           "request", "--height", "32"},
                          trayOptions);

        std::unique_ptr<ChildProcess> statusTrayHost;
        std::vector<char*> arguments(argv, argv + argc);
        // The argument "status-tray" starts the host first and is then replaced by one test name,
        // so QTest runs only that test function.
        if (argc > 1 && std::string(argv[1]) == "status-tray") {
            ChildOptions options;
            options.environment = {{"DBUS_SESSION_BUS_ADDRESS", sessionBusAddress}};
            options.pipeStdin = true;
            options.pipeStdout = true;
            statusTrayHost =
                std::make_unique<ChildProcess>(std::vector<std::string>{VANTREL_SNI_HOST}, options);
            // The host must print "ready" within kDeadline; any other line, or none, ends the run.
            if (statusTrayHost->readLine(kDeadline) != std::optional<std::string>("ready")) {
                throw std::runtime_error("the status tray did not start");
            }
            statusTray = statusTrayHost.get();
            // The one test that puts the icon there.
            static char only[] = "noteGoesToTheNotificationServiceAndItsClickOpensTheFolder";
            arguments[1] = only;
        }
        int count = static_cast<int>(arguments.size());
        // count and arguments are handed to both QApplication and qExec. QApplication may take out
        // arguments it knows and lower count, so qExec sees only what is left.
        QApplication application(count, arguments.data());
        // The tray is up once Qt sees it; every test wants it there.
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (!QSystemTrayIcon::isSystemTrayAvailable()) {
            if (std::chrono::steady_clock::now() > end) {
                throw std::runtime_error("trayer did not take the tray");
            }
            QTest::qWait(50);
        }
        NoteTest test;
        return QTest::qExec(&test, count, arguments.data());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "note_test: %s\n", error.what());
        return 1;
    }
}

#include "note_test.moc"
