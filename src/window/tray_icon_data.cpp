// SPDX-License-Identifier: MIT
#include "window/tray_icon_data.h"

#include <algorithm>

namespace vantrel::window {

void setTip(NotifyIconData& data, std::string_view tip) {
    // One byte stays for the NUL. A 70-character tip keeps its first 63, and the rest of the 64
    // bytes are zeroed.
    const std::size_t length = std::min(tip.size(), data.szTip.size() - 1);
    std::fill(std::copy_n(tip.begin(), length, data.szTip.begin()), data.szTip.end(), '\0');
}

std::string tipOf(const NotifyIconData& data) {
    // With no NUL in the block, the whole 64 bytes come back.
    const auto end = std::find(data.szTip.begin(), data.szTip.end(), '\0');
    return std::string(data.szTip.begin(), end);
}

} // namespace vantrel::window
