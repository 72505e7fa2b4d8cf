// SPDX-License-Identifier: MIT
#include "window/window_place.h"

#include <algorithm>

namespace vantrel::window {

ScreenPoint centredPlace(int width, int height, const ScreenRect& available) {
    // Each offset is half the spare room, clamped at zero: a 1200-wide window in a 1000-wide area
    // gets max(0, -100), so left edge.
    return {available.left + std::max(0, (available.width - width) / 2),
            available.top + std::max(0, (available.height - height) / 2)};
}

} // namespace vantrel::window
