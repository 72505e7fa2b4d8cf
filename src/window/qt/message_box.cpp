// SPDX-License-Identifier: MIT
#include "window/qt/message_box.h"

#include "window/options_window_view.h"

#include <QMessageBox>
#include <QString>

namespace vantrel::window::qt {

namespace {

// The low four bits choose the buttons and the next four the icon, e.g. kMbYesNo | kMbIconQuestion
// = 0x24 splits into 0x4 and 0x20.
constexpr unsigned kButtonsMask = 0xF;
constexpr unsigned kIconMask = 0xF0;

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & kIconMask) {
    case kMbIconError:
        return QMessageBox::Critical;
    case kMbIconQuestion:
        return QMessageBox::Question;
    case kMbIconInformation:
        return QMessageBox::Information;
    // Any other icon value, zero included, shows no icon.
    default:
        return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButtons buttonsOf(unsigned flags) {
    if ((flags & kButtonsMask) == kMbYesNo) {
        return QMessageBox::Yes | QMessageBox::No;
    }
    // Every buttons value but kMbYesNo, kMbOk included, gives a single OK button.
    return QMessageBox::Ok;
}

int answerOf(int pressed) {
    switch (pressed) {
    case QMessageBox::Ok:
        return kIdOk;
    case QMessageBox::Yes:
        return kIdYes;
    case QMessageBox::No:
        return kIdNo;
    // Any other result of exec maps to kIdCancel.
    default:
        return kIdCancel;
    }
}

} // namespace

int messageBox(QWidget* owner, const std::string& text, const std::string& caption,
               unsigned flags) {
    // Each "\r" becomes "\n", so "a\rb" shows on two lines.
    const QString shown =
        QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconOf(flags), QString::fromStdString(caption), shown, buttonsOf(flags), owner);
    // With no owner the box keeps QMessageBox's default modality.
    if (owner) {
        box.setWindowModality(Qt::WindowModal);
    }
    return answerOf(box.exec());
}

} // namespace vantrel::window::qt
