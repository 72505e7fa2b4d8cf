// SPDX-License-Identifier: MIT
#include "window/qt/radio_button.h"

namespace vantrel::window::qt {

RadioButton::RadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    connect(this, &QAbstractButton::toggled, this, [this] { putTabStopOnChecked(); });
}

void RadioButton::setCheckedState(bool checked) {
    if (checked || !isChecked()) {
        setChecked(checked);
        return;
    }
    // An auto-exclusive button will not uncheck itself; step out of the group for that.
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(true);
}

void RadioButton::focusInEvent(QFocusEvent* event) {
    // Qt makes the button that takes the focus the group's only Tab stop.
    QRadioButton::focusInEvent(event);
    putTabStopOnChecked();
}

void RadioButton::putTabStopOnChecked() {
    if (parentWidget() == nullptr) {
        return;
    }
    const QList<RadioButton*> group =
        parentWidget()->findChildren<RadioButton*>(Qt::FindDirectChildrenOnly);
    if (group.isEmpty()) {
        return;
    }
    RadioButton* stop = group.front();
    for (RadioButton* button : group) {
        if (button->isChecked()) {
            stop = button;
            break;
        }
    }
    // Still reached by a click, and by the arrow keys within the group.
    for (RadioButton* button : group) {
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

} // namespace vantrel::window::qt
