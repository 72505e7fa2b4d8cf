// SPDX-License-Identifier: MIT
#pragma once

#include <QSlider>

namespace vantrel::window::qt {

// The compression slider, 0 to 100. It reports receiving the focus, so that the
// window can take the focus back: the slider is moved with the mouse only.
class TrackBar : public QSlider {
    Q_OBJECT

public:
    explicit TrackBar(QWidget* parent = nullptr);

    int position() const { return value(); }
    // Clamped into 0 to 100; valueChanged comes only when the position really changes.
    void setPosition(int position);

signals:
    void entered();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace vantrel::window::qt
