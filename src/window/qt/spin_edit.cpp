// SPDX-License-Identifier: MIT
#include "window/qt/spin_edit.h"

#include "settings/settings.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace vantrel::window::qt {

namespace {

constexpr int kStepButtonWidth = 15;

QToolButton* makeStepButton(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent)
    : QLineEdit(parent), stepButtons_(new QWidget(this)),
      up_(makeStepButton(stepButtons_, Qt::UpArrow, "up")),
      down_(makeStepButton(stepButtons_, Qt::DownArrow, "down")) {
    stepButtons_->setObjectName(QStringLiteral("stepButtons"));
    setMaxLength(kMaxLength);
    // Signs may be typed anywhere; a text that is not a number then reads as the minimum.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+-]*")), this));
    setTextMargins(0, 0, kStepButtonWidth, 0);

    // A click on a step button puts the focus into the field, as typing would need it there.
    const auto focusField = [this] { setFocus(Qt::MouseFocusReason); };
    connect(up_, &QToolButton::pressed, this, focusField);
    connect(down_, &QToolButton::pressed, this, focusField);
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
}

int SpinEdit::value() const {
    bool ok = false;
    const int typed = text().toInt(&ok);
    return ok ? typed : settings::kTimerIntervalMin;
}

void SpinEdit::setValue(int value) {
    setText(QString::number(settings::clampTimerInterval(value)));
}

void SpinEdit::step(int delta) {
    setValue(value() + delta);
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
        step(1);
        break;
    case Qt::Key_Down:
        step(-1);
        break;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a menu is no leaving of the field.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        setValue(value());
    }
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int frame = 1;
    const int buttonsHeight = height() - 2 * frame;
    stepButtons_->setGeometry(width() - kStepButtonWidth - frame, frame, kStepButtonWidth,
                              buttonsHeight);
    up_->setGeometry(0, 0, kStepButtonWidth, buttonsHeight / 2);
    down_->setGeometry(0, buttonsHeight / 2, kStepButtonWidth, buttonsHeight - buttonsHeight / 2);
}

} // namespace vantrel::window::qt
