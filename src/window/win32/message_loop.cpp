// SPDX-License-Identifier: MIT
#include "window/win32/message_loop.h"

namespace vantrel::window::win32 {

void runMessageLoop(HWND window) {
    MSG message{};
    // The loop ends on WM_QUIT, where GetMessageW gives 0, and on error, where it gives -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab and arrow keys for the window's controls are consumed here and never dispatched.
        if (window != nullptr && IsDialogMessageW(window, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace vantrel::window::win32
