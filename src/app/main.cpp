// SPDX-License-Identifier: MIT
// The process entry: the single-instance guard, the one window, the message loop.

#include "app/command_line.h"
#include "app/entry_boxes.h"
#include "platform/instance_guard.h"
#include "settings/settings.h"
#include "window/options_window.h"
#include "window/qt/options_window_qt.h"
#include "window/qt/session_end.h"

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QTimer>

#include <iostream>
#include <memory>

int main(int argc, char* argv[]) {
    // --help and --version answer before the application object, which needs a display,
    // and before the guard, so they work beside a running Vantrel too.
    if (const auto status = vantrel::app::answerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *status;
    }

    // The application object reads no settings and shows nothing; the box below needs it.
    QApplication application(argc, argv);

    // Only another living instance stops the start; without a guard the program runs.
    if (vantrel::platform::takeInstanceGuard(vantrel::platform::kInstanceGuardName) ==
        vantrel::platform::GuardResult::HeldByOther) {
        vantrel::app::showAlreadyRunning();
        return 0;
    }

    QApplication::setApplicationName(QStringLiteral("Vantrel"));
    // The installed desktop entry's id: desktops match the program's windows and tray
    // icon to its entry, name and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(VANTREL_APP_ID));
    // Closing the window sends the program to the tray; only Exit, or a "No" when the
    // window closes, ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    auto FrmVantrel = std::make_unique<vantrel::window::qt::OptionsWindowQt>();
    // The window has no icon of its own: the program's main icon applies, the same badge
    // as the watching tray icon.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/main.ico")));
    // Ending the session ends the program as the tray menu's Exit does, so the
    // settings are still saved.
    vantrel::window::qt::onSessionEnd(FrmVantrel.get(),
                                      [&FrmVantrel] { FrmVantrel->logic().Exit1Click(); });
    FrmVantrel->logic().FormCreate();
    // An end asked for before the loop runs (Exit during the first-run notice) leaves Qt
    // ready to quit every loop at once, the error box's below included; running the
    // loop just to leave it clears that.
    if (FrmVantrel->Terminated()) {
        QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    }
    QApplication::exec();

    // The window goes first, as it is being destroyed; an error of the save then stands alone.
    FrmVantrel->hide();
    try {
        FrmVantrel->logic().FormDestroy();
    } catch (const vantrel::settings::SettingsWriteError& error) {
        vantrel::app::showSettingsWriteError(error);
    }
    FrmVantrel.reset();
    return 0;
}
