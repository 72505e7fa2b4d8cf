/*
 * Turns the program's "\r" line breaks into "\n", builds a QMessageBox with the given icon,
 * caption, text and buttons, runs it until closed, and returns the pressed button.
 */
#include "ui/message_box.h"

#include <QString>

namespace vantrel::ui {

QMessageBox::StandardButton messageBox(QWidget* owner, QMessageBox::Icon icon, const char* caption,
                                       const std::string& text,
                                       QMessageBox::StandardButtons buttons) {
    const QString shown =
        QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(icon, QString::fromLatin1(caption), shown, buttons, owner);
    if (owner)
        box.setWindowModality(Qt::WindowModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace vantrel::ui
