// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

class QToolButton;

namespace vantrel::window::qt {

// The check-interval field. Unlike QSpinBox it holds what the user types ("0",
// "-5", "") until the focus leaves it, and its value is read from that text.
class SpinEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The text taken as a whole number; the minimum when it is not one. Not clamped.
    int value() const;
    // Clamps into the range and shows the result.
    void setValue(int value);

    // The two step buttons, one child widget at the right end of the field.
    QWidget* stepButtons() const { return stepButtons_; }

    static constexpr int kMaxLength = 4;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void step(int delta);

    QWidget* stepButtons_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vantrel::window::qt
