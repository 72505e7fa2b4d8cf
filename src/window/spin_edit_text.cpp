// SPDX-License-Identifier: MIT
#include "window/spin_edit_text.h"

#include "settings/ini_file.h"
#include "settings/settings.h"

namespace vantrel::window {

// Whatever parseProfileInteger accepts comes back unclamped; any other text, the empty one
// included, reads as kTimerIntervalMin.
int spinEditValueOf(std::string_view text) {
    int value = 0;
    return settings::parseProfileInteger(text, value) ? value : settings::kTimerIntervalMin;
}

// Only ASCII digits and the two signs, wherever they are typed.
bool spinEditAccepts(char32_t character) {
    return (character >= U'0' && character <= U'9') || character == U'+' || character == U'-';
}

} // namespace vantrel::window
