#pragma once

#include <QRadioButton>

namespace vantrel::window::qt {

// One of the action buttons. Checking one unchecks the others of its parent. The user
// can only move the selection, but code can uncheck the checked button and so leave
// the group with none, which Qt's exclusive buttons refuse.
class RadioButton : public QRadioButton {
    Q_OBJECT

public:
    using QRadioButton::QRadioButton;

    void setCheckedState(bool checked);
};

} // namespace vantrel::window::qt
