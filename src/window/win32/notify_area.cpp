// SPDX-License-Identifier: MIT
#include "window/win32/notify_area.h"

#include "platform/text_win32.h"

#include <algorithm>
#include <cstring>

namespace vantrel::window::win32 {

static_assert(NOTIFYICONDATAA_V1_SIZE == (sizeof(void*) == 8 ? 104 : kNotifyIconDataSize),
              "the first record layout is 88 bytes with 32-bit handles");

NOTIFYICONDATAA platformRecord(const NotifyIconData& data, HICON icon) {
    NOTIFYICONDATAA record{};
    // The first layout, which every version of the shell takes; later fields are left
    // out, as the size says.
    record.cbSize = data.cbSize == kNotifyIconDataSize ? NOTIFYICONDATAA_V1_SIZE : data.cbSize;
    record.hWnd = static_cast<HWND>(data.hWnd);
    record.uID = data.uID;
    record.uFlags = data.uFlags;
    record.uCallbackMessage = data.uCallbackMessage;
    record.hIcon = icon;
    static_assert(sizeof data.szTip <= sizeof record.szTip);
    std::memcpy(record.szTip, data.szTip.data(), sizeof data.szTip);
    return record;
}

namespace {

// `text` as UTF-16 into a field of the record, cut so that its NUL fits; a cut never
// splits a surrogate pair.
template <std::size_t N> void putText(wchar_t (&field)[N], const std::string& text) {
    const std::wstring wide = platform::toWide(text);
    std::size_t length = std::min(wide.size(), N - 1);
    if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 &&
        wide[length - 1] <= 0xDBFF) {
        --length;
    }
    std::copy_n(wide.data(), length, field);
    field[length] = L'\0';
}

} // namespace

NOTIFYICONDATAW balloonRecord(const NotifyIconData& data, const std::string& title,
                              const std::string& text) {
    NOTIFYICONDATAW record{};
    record.cbSize = NOTIFYICONDATAW_V2_SIZE;
    record.hWnd = static_cast<HWND>(data.hWnd);
    record.uID = data.uID;
    record.uFlags = NIF_INFO;
    putText(record.szInfoTitle, title);
    putText(record.szInfo, text);
    record.dwInfoFlags = NIIF_INFO;
    // Ignored since Vista, which shows a note for as long as the system's settings say.
    record.uTimeout = 10000;
    return record;
}

bool NotifyArea::showBalloon(const std::string& title, const std::string& text) {
    if (!shown_) {
        return false;
    }
    NOTIFYICONDATAW record = balloonRecord(*shown_, title, text);
    if (balloonCall_) {
        return balloonCall_(record);
    }
    return Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

bool NotifyArea::notifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    NOTIFYICONDATAA record = platformRecord(data, iconOf_(data.hIcon));
    // The tips are plain ASCII, so the ANSI call shows them alike in every code page.
    const bool done = Shell_NotifyIconA(static_cast<DWORD>(message), &record) != FALSE;
    switch (message) {
    case NotifyIconMessage::Add:
        if (done) {
            shown_ = data;
        }
        break;
    case NotifyIconMessage::Modify:
        if (done && shown_) {
            shown_ = data;
        }
        break;
    case NotifyIconMessage::Delete:
        shown_.reset();
        break;
    }
    return done;
}

UINT NotifyArea::taskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

void NotifyArea::taskbarCreated() {
    if (!shown_) {
        return;
    }
    NOTIFYICONDATAA record = platformRecord(*shown_, iconOf_(shown_->hIcon));
    Shell_NotifyIconA(NIM_ADD, &record);
}

} // namespace vantrel::window::win32
