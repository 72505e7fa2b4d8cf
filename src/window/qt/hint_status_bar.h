// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace vantrel::window::qt {

// A status bar with one panel of fixed width. Every write of the panel's text is
// counted, so that callers who must write only when the text changes can be checked.
class HintStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit HintStatusBar(QWidget* parent = nullptr);

    QString panelText() const;
    void setPanelText(const QString& text);
    int panelWrites() const { return panelWrites_; }

    static constexpr int kPanelWidth = 300;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* panel_;
    int panelWrites_ = 0;
};

} // namespace vantrel::window::qt
