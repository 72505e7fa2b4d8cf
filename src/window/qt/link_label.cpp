// SPDX-License-Identifier: MIT
#include "window/qt/link_label.h"

#include <QColor>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QUrl>

namespace vantrel::window::qt {

namespace {

void openWithDesktop(const QUrl& url) {
    // Whether the desktop found a program for it is not reported.
    QDesktopServices::openUrl(url);
}

// A window background darker than middle grey, as dark desktop themes give.
bool isDark(const QColor& background) {
    return qGray(background.rgb()) < 128;
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent), opener_(openWithDesktop) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    showInLinkColour();
    // Only the underline is set here; family and size still come from the window.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::setUrlOpener(UrlOpener opener) {
    opener_ = opener ? std::move(opener) : UrlOpener(openWithDesktop);
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new palette from the window or the desktop may bring another background.
    if (event->type() == QEvent::PaletteChange) {
        showInLinkColour();
    }
}

void LinkLabel::showInLinkColour() {
    const QPalette current = palette();
    const QColor colour =
        isDark(current.color(QPalette::Window)) ? current.color(QPalette::Link) : QColor(0, 0, 255);
    if (current.color(QPalette::WindowText) == colour) {
        return;
    }
    QPalette changed = current;
    changed.setColor(QPalette::WindowText, colour);
    setPalette(changed);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
    } else {
        QLabel::mousePressEvent(event);
    }
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Starting the desktop's program can take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!address_.isEmpty() && rect().contains(event->position().toPoint())) {
        opener_(QUrl(address_));
    }
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vantrel::window::qt
