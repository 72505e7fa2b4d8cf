// SPDX-License-Identifier: MIT
// Takes a picture of the note after a run as Qt shows it beside the tray icon, on an X
// display of its own with a window manager and a notification area, into a PNG file.
// Usage: note_screenshot <file.png>

#include "support/child_process.h"
#include "support/xvfb_server.h"
#include "window/qt/options_window_qt.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <stdexcept>

namespace {

void waitFor(const std::function<bool()>& done, const char* what) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            throw std::runtime_error(what);
        }
        QTest::qWait(50);
    }
}

QWidget* balloon() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), "QBalloonTip") == 0) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    try {
        vantrel::test::XvfbServer x("1024x640x24");
        x.startWindowManager();
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No session bus: the balloon is Qt's own, beside the icon in the tray.
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        vantrel::test::ChildOptions trayOptions;
        trayOptions.environment = {{"DISPLAY", x.display()}};
        vantrel::test::ChildProcess tray({"trayer", "--edge", "bottom", "--align", "right",
                                          "--widthtype", "request", "--height", "32"},
                                         trayOptions);
        QApplication application(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Vantrel"));
        waitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, "no tray");

        QTemporaryDir folder;
        QFile settings(folder.filePath(QStringLiteral("vantrel.ini")));
        if (!settings.open(QIODevice::WriteOnly)) {
            throw std::runtime_error("cannot write the settings");
        }
        settings.write("[Settings]\r\nfirstrun=0\r\nMinimized=1\r\nConvert=1\r\ndisable=0\r\n");
        settings.close();
        vantrel::window::qt::OptionsWindowQt window;
        window.setExecutablePath(folder.filePath(QStringLiteral("vantrel")));
        window.logic().FormCreate();
        // The tray docks the icon and draws it before the note points at it.
        QTest::qWait(1500);
        window.logic().showRunNote("12 screenshots converted to JPEG: 71.4 MB \xe2\x86\x92 6.2 "
                                   "MB\n2 kept: could not be read",
                                   folder.path().toStdString());
        waitFor([] { return balloon() != nullptr; }, "no balloon");
        QTest::qWait(1000);

        // The balloon and the tray under it.
        const QRect note = balloon()->frameGeometry();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect area = note.united(QRect(note.left(), screen.bottom() - 40, note.width(), 41))
                               .adjusted(-12, -12, 12, 0)
                               .intersected(screen);
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
            0, area.x(), area.y(), area.width(), area.height());
        if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
            throw std::runtime_error("cannot write the picture");
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "note_screenshot: %s\n", error.what());
        return 1;
    }
}
