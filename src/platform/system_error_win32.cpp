// SPDX-License-Identifier: MIT
#include "platform/system_error.h"

#include "platform/text_win32.h"

#include <windows.h>

namespace vantrel::platform {

std::string errorText(int code) {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::wstring text = length > 0 && message != nullptr ? std::wstring(message, length) : L"";
    LocalFree(message);
    // The system's messages end in a full stop and a line break; the text goes into a
    // sentence of its own.
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    // Some messages span lines.
    std::wstring line;
    for (const wchar_t c : text) {
        if (c != L'\r') {
            line += c == L'\n' ? L' ' : c;
        }
    }
    if (line.empty()) {
        return "Unknown error " + std::to_string(static_cast<unsigned long>(code));
    }
    return fromWide(line);
}

} // namespace vantrel::platform
