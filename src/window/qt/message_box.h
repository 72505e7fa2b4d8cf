// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QWidget;

namespace vantrel::window::qt {

// A modal QMessageBox as the platform's message box takes it: a text whose line
// breaks are "\r" (shown as "\n": some Qt styles paint "\r" as a blank), a caption, and
// the flags of its buttons (kMbOk, kMbYesNo) and icon (kMbIconError,
// kMbIconQuestion, kMbIconInformation). Gives the button pressed: kIdOk, kIdYes,
// kIdNo, or kIdCancel for a box closed otherwise. With an owner the box is modal for
// that window only (an X11 tray icon is a window of its own, and a box modal for the
// whole program would block its clicks); without one, for all.
int messageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned flags);

} // namespace vantrel::window::qt
