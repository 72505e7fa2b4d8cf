// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace vantrel::window {

// SpinEditTimerInterVal keeps its text as typed until the focus leaves it. What
// that text reads as: the whole number it spells, unclamped, or the field's
// minimum when it spells none (the empty text included).
int spinEditValueOf(std::string_view text);

// Whether a character may be typed or pasted into the field: digits and the two
// signs.
bool spinEditAccepts(char32_t character);

} // namespace vantrel::window
