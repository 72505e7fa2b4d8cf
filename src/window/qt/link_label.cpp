#include "window/qt/link_label.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QUrl>

namespace vantrel::window::qt {

namespace {

void openWithDesktop(const QUrl& url) {
    // Whether the desktop found a program for it is not reported.
    QDesktopServices::openUrl(url);
}

} // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent), opener_(openWithDesktop) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    // Only the underline is set here; family and size still come from the window.
    QFont underlined;
    underlined.setUnderline(true);
    setFont(underlined);
}

void LinkLabel::setUrlOpener(UrlOpener opener) {
    opener_ = opener ? std::move(opener) : UrlOpener(openWithDesktop);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Starting the desktop's program can take a moment.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!address_.isEmpty() && rect().contains(event->position().toPoint()))
        opener_(QUrl(address_));
    QGuiApplication::restoreOverrideCursor();
}

} // namespace vantrel::window::qt
