// SPDX-License-Identifier: MIT
// The process entry on Windows: the single-instance guard, the one window, the
// message loop.

#include "platform/instance_guard.h"
#include "window/options_window_view.h"
#include "window/win32/message_loop.h"
#include "window/win32/options_window_win32.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Only another living instance stops the start; without a guard the program runs.
    if (vantrel::platform::takeInstanceGuard(vantrel::platform::kInstanceGuardName) ==
        vantrel::platform::GuardResult::HeldByOther) {
        MessageBoxA(nullptr, vantrel::window::kAlreadyRunningText,
                    vantrel::window::kAlreadyRunningCaption,
                    vantrel::window::kMbOk | vantrel::window::kMbIconInformation);
        return 0;
    }

    // Built hidden; FormCreate shows it or goes to the tray.
    vantrel::window::win32::OptionsWindowWin32 FrmVantrel;
    FrmVantrel.logic().FormCreate();
    vantrel::window::win32::runMessageLoop(FrmVantrel.handle());
    FrmVantrel.destroyForm();
    return 0;
}
