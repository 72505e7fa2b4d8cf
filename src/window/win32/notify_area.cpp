#include "window/win32/notify_area.h"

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

bool NotifyArea::notifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    NOTIFYICONDATAA record = platformRecord(data, iconOf_(data.hIcon));
    // The tips are plain ASCII, so the ANSI call shows them alike in every code page.
    const bool done = Shell_NotifyIconA(static_cast<DWORD>(message), &record) != FALSE;
    switch (message) {
    case NotifyIconMessage::Add:
        if (done)
            shown_ = data;
        break;
    case NotifyIconMessage::Modify:
        if (done && shown_)
            shown_ = data;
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
    if (!shown_)
        return;
    NOTIFYICONDATAA record = platformRecord(*shown_, iconOf_(shown_->hIcon));
    Shell_NotifyIconA(NIM_ADD, &record);
}

} // namespace vantrel::window::win32
