// SPDX-License-Identifier: MIT
#include "window/qt/icon_image.h"

namespace vantrel::window::qt {

IconImage::IconImage(QWidget* parent) : QLabel(parent) {
    // Hidden from the start: the label only holds the icon.
    setVisible(false);
}

void IconImage::setIcon(const QIcon& icon) {
    icon_ = icon;
    const QPixmap picture = icon.pixmap(kIconSize, kIconSize);
    setPixmap(picture);
    if (!picture.isNull()) {
        // A null picture leaves the size unchanged; otherwise the size is logical, not device
        // pixels.
        resize(picture.deviceIndependentSize().toSize());
    }
}

} // namespace vantrel::window::qt
