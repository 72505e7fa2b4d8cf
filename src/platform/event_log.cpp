// SPDX-License-Identifier: MIT
#include "platform/event_log.h"

#include <array>

namespace vantrel::platform {

std::string logLine(const std::tm& localTime, std::string_view event) {
    std::array<char, 32> time{};
    const std::size_t length =
        std::strftime(time.data(), time.size(), "%Y-%m-%dT%H:%M:%S", &localTime);
    std::string line(time.data(), length);
    line += " vantrel: ";
    // One event, one line: a line break of any kind becomes a single space.
    for (std::size_t i = 0; i < event.size(); ++i) {
        const char c = event[i];
        if (c == '\r' && i + 1 < event.size() && event[i + 1] == '\n') {
            continue;
        }
        line += c == '\r' || c == '\n' ? ' ' : c;
    }
    return line;
}

} // namespace vantrel::platform
