// SPDX-License-Identifier: MIT
#include "platform/system_error.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace vantrel::platform {

namespace {

// strerror_r comes in two kinds: the GNU one gives its text (in the buffer or not),
// the POSIX one fills the buffer and gives a status.
[[maybe_unused]] const char* textOf(const char* gnu, const char*) {
    return gnu;
}
[[maybe_unused]] const char* textOf(int status, const char* buffer) {
    return status == 0 ? buffer : nullptr;
}

} // namespace

std::string errorText(int code) {
    std::array<char, 256> buffer{};
    const char* text = textOf(strerror_r(code, buffer.data(), buffer.size()), buffer.data());
    if (text == nullptr || *text == '\0') {
        return "Unknown error " + std::to_string(code);
    }
    return text;
}

} // namespace vantrel::platform
