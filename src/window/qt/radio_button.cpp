#include "window/qt/radio_button.h"

namespace vantrel::window::qt {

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

} // namespace vantrel::window::qt
