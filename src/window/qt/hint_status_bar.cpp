// SPDX-License-Identifier: MIT
#include "window/qt/hint_status_bar.h"

#include <QLabel>

namespace vantrel::window::qt {

HintStatusBar::HintStatusBar(QWidget* parent) : QWidget(parent), panel_(new QLabel(this)) {
    panel_->setObjectName(QStringLiteral("panel0"));
    panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel_->setIndent(2);
    panel_->setTextFormat(Qt::PlainText);
}

QString HintStatusBar::panelText() const {
    return panel_->text();
}

void HintStatusBar::setPanelText(const QString& text) {
    ++panelWrites_;
    panel_->setText(text);
}

void HintStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel sits below a two-pixel gap at the top edge, as a status bar's panels do.
    panel_->setGeometry(0, 2, kPanelWidth, height() - 2);
}

} // namespace vantrel::window::qt
