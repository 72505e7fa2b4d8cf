#pragma once

#include <QMessageBox>

#include <string>

class QWidget;

namespace vantrel::ui {

// A modal message box, as the program's texts expect it: their line breaks are "\r",
// which some Qt styles paint as a blank, so they are shown as "\n". With an owner the
// box is modal for that window only (an X11 tray icon is a window of its own, and a
// box modal for the whole program would block its clicks); without one, for all.
QMessageBox::StandardButton messageBox(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                                       const std::string& text,
                                       QMessageBox::StandardButtons buttons);

} // namespace vantrel::ui
