// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>
#include <QLabel>

namespace vantrel::window::qt {

// A hidden image that only stores one of the tray icons.
class IconImage : public QLabel {
    Q_OBJECT

public:
    explicit IconImage(QWidget* parent = nullptr);

    // The image's own picture, 32 pixels square.
    const QIcon& icon() const { return icon_; }
    // Takes the size of the icon's picture, as an image that sizes itself to its content.
    void setIcon(const QIcon& icon);

    // What the tray shows for this image: its picture, and the same badge drawn at the
    // other sizes that panels ask for (on high-DPI screens above all), so that the tray
    // never has to scale it.
    const QIcon& trayIcon() const { return trayIcon_; }
    void setTrayIcon(const QIcon& icon) { trayIcon_ = icon; }

    static constexpr int kIconSize = 32;

private:
    QIcon icon_;
    QIcon trayIcon_;
};

} // namespace vantrel::window::qt
