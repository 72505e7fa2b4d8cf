// SPDX-License-Identifier: MIT
#include "window/win32/message_box.h"

#include "platform/text_win32.h"

namespace vantrel::window::win32 {

int messageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) {
    // The wide call, so that a folder named beyond the ANSI code page shows as it is.
    return MessageBoxW(owner, platform::toWide(text).c_str(), platform::toWide(caption).c_str(),
                       flags);
}

} // namespace vantrel::window::win32
