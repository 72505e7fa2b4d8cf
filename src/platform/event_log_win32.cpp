// SPDX-License-Identifier: MIT
#include "platform/event_log.h"

#include "platform/handle_win32.h"
#include "platform/text_win32.h"

#include <windows.h>

namespace vantrel::platform {

namespace {

HANDLE openForAppending(const std::wstring& path) {
    // Others may read the log, or move it away, while it is open.
    return CreateFileW(path.c_str(), FILE_APPEND_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

bool appendToLogFile(const std::string& path, std::string_view line, std::uint64_t limit) {
    // Line breaks as Notepad shows them.
    const std::string text = std::string(line) + "\r\n";
    const std::wstring file = toWide(path);
    WIN32_FILE_ATTRIBUTE_DATA facts{};
    if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &facts) != FALSE) {
        const std::uint64_t size =
            (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
        // Should the rename fail, the line still goes into the file it has.
        if (size > 0 && size + text.size() > limit) {
            MoveFileExW(file.c_str(), (file + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
    Handle handle(openForAppending(file));
    if (!handle.valid() && GetLastError() == ERROR_PATH_NOT_FOUND) {
        // The per-user settings folder is made at the first save, which may come later.
        const auto cut = file.find_last_of(L"\\/");
        if (cut != std::wstring::npos && CreateDirectoryW(file.substr(0, cut).c_str(), nullptr)) {
            handle.reset(openForAppending(file));
        }
    }
    if (!handle.valid()) {
        return false;
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(handle.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return wrote != FALSE && written == text.size();
}

void logEvent(const std::string& logFile, std::string_view event) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    appendToLogFile(logFile, logLine(local, event));
}

} // namespace vantrel::platform
