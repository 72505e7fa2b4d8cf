// SPDX-License-Identifier: MIT
// Renders the options window, with the settings a first start gives, into a PNG file.
// Usage: options_window_screenshot <file.png>

#include "window/qt/options_window_qt.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
        return 2;
    }
    // An empty folder holds no settings file, so the window shows the defaults.
    QTemporaryDir empty;
    vantrel::window::qt::OptionsWindowQt window;
    window.setExecutablePath(empty.filePath(QStringLiteral("vantrel")));
    window.logic().LoadSettings();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
