// SPDX-License-Identifier: MIT
#pragma once

#include <QRadioButton>

namespace vantrel::window::qt {

// One of the action buttons. Checking one unchecks the others of its parent. The user
// can only move the selection, but code can uncheck the checked button and so leave
// the group with none, which Qt's exclusive buttons refuse.
//
// Only the checked button of the group is a Tab stop, so that Tab into the group lands on
// the action in force (Space there then keeps it); with none checked, the first button is.
// Qt would leave the stop on whichever button last had the focus.
class RadioButton : public QRadioButton {
    Q_OBJECT

public:
    RadioButton(const QString& text, QWidget* parent);

    void setCheckedState(bool checked);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void putTabStopOnChecked();
};

} // namespace vantrel::window::qt
