#pragma once

#include <QIcon>
#include <QLabel>

namespace vantrel::window::qt {

// A hidden image that only stores one of the tray icons.
class IconImage : public QLabel {
    Q_OBJECT

public:
    explicit IconImage(QWidget* parent = nullptr);

    const QIcon& icon() const { return icon_; }
    // Takes the size of the icon's picture, as an image that sizes itself to its content.
    void setIcon(const QIcon& icon);

    static constexpr int kIconSize = 32;

private:
    QIcon icon_;
};

} // namespace vantrel::window::qt
