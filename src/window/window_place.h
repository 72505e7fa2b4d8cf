// SPDX-License-Identifier: MIT
#pragma once

namespace vantrel::window {

// A rectangle on the screen, in the toolkit's own screen coordinates.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ScreenPoint {
    int left = 0;
    int top = 0;

    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Where a window of `width` x `height` opens: centred in `available`, the part of the
// screen that panels leave free. A window larger than that area starts at its top or left
// edge instead of reaching past it on both sides, so that its caption bar stays on the
// screen and the window can still be moved on a small screen at a high scale factor.
ScreenPoint centredPlace(int width, int height, const ScreenRect& available);

} // namespace vantrel::window
