// SPDX-License-Identifier: MIT
#include "window/win32/link_label.h"

#include "platform/text_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <utility>

namespace vantrel::window::win32 {

void LinkLabel::create(HWND parent, const std::string& text, std::string address, Opener opener) {
    address_ = std::move(address);
    opener_ = std::move(opener);
    // SS_NOTIFY: the label takes the mouse; without it the pointer would fall through
    // to the group box below.
    label_ = CreateWindowExW(0, L"STATIC", platform::toWide(text).c_str(),
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, 0, 0, 0,
                             parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowSubclass(label_, labelProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void LinkLabel::released(POINT at) {
    RECT area{};
    GetClientRect(label_, &area);
    // Starting the program that opens it can take a moment.
    const HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    if (!address_.empty() && PtInRect(&area, at) && opener_) {
        opener_(address_);
    }
    SetCursor(previous);
}

LRESULT CALLBACK LinkLabel::labelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
    auto& label = *reinterpret_cast<LinkLabel*>(self);
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDOWN:
        label.pressed_ = true;
        // The release comes here wherever it happens.
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        if (label.pressed_) {
            label.pressed_ = false;
            ReleaseCapture();
            label.released({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        }
        return 0;
    case WM_CAPTURECHANGED:
        label.pressed_ = false;
        break;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, labelProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace vantrel::window::win32
