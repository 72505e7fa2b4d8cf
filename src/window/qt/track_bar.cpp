// SPDX-License-Identifier: MIT
#include "window/qt/track_bar.h"

#include "settings/settings.h"

namespace vantrel::window::qt {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(settings::kJpgCompressionMin, settings::kJpgCompressionMax);
    setSingleStep(1);
    setPageStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(5);
    // Every step of a drag is a change, not only the release.
    setTracking(true);
}

void TrackBar::setPosition(int position) {
    setValue(settings::clampJpgCompression(position));
}

void TrackBar::focusInEvent(QFocusEvent* event) {
    QSlider::focusInEvent(event);
    emit entered();
}

} // namespace vantrel::window::qt
