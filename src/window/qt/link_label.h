// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QString>

#include <functional>

class QUrl;

namespace vantrel::window::qt {

// A blue, underlined label that opens its address when the left button is released
// over it. Pressing on it, moving off and releasing opens nothing; so does the right button.
// On a dark window, where blue text cannot be read, it takes the palette's link colour.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl&)>;

    explicit LinkLabel(QWidget* parent = nullptr);

    const QString& address() const { return address_; }
    void setAddress(const QString& address) { address_ = address; }

    // The default hands the address to the desktop (QDesktopServices::openUrl).
    void setUrlOpener(UrlOpener opener);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showInLinkColour();

    QString address_;
    UrlOpener opener_;
};

} // namespace vantrel::window::qt
