// SPDX-License-Identifier: MIT
#include "window/win32/spin_edit.h"

#include "platform/text_win32.h"
#include "settings/settings.h"
#include "window/spin_edit_text.h"

#include <commctrl.h>

#include <string>

namespace vantrel::window::win32 {

namespace {

constexpr int kMaxLength = 4;

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

} // namespace

void SpinEdit::create(HWND parent, int id) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN | ES_AUTOHSCROLL,
                            0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            instance, nullptr);
    SendMessageW(edit_, EM_LIMITTEXT, kMaxLength, 0);
    // Not the edit's buddy: its position never shows. It stays in the middle of a
    // range of three, so that both buttons always report a step.
    upDown_ = CreateWindowExW(0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, edit_,
                              nullptr, instance, nullptr);
    SendMessageW(upDown_, UDM_SETRANGE32, 0, 2);
    SendMessageW(upDown_, UDM_SETPOS32, 0, 1);
    // One step at a time however long a button is held, as the field's own steps go.
    UDACCEL oneByOne{0, 1};
    SendMessageW(upDown_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&oneByOne));
    SetWindowSubclass(edit_, fieldProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

int SpinEdit::value() const {
    return spinEditValueOf(platform::fromWide(windowText(edit_)));
}

void SpinEdit::setValue(int value) {
    SetWindowTextW(edit_, std::to_wstring(settings::clampTimerInterval(value)).c_str());
}

void SpinEdit::place(const RECT& area, int buttonWidth) {
    MoveWindow(edit_, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    RECT inside{};
    GetClientRect(edit_, &inside);
    MoveWindow(upDown_, inside.right - buttonWidth, 0, buttonWidth, inside.bottom, TRUE);
    SendMessageW(edit_, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, buttonWidth));
}

void SpinEdit::step(int delta) {
    setValue(value() + delta);
}

bool SpinEdit::pasteAccepted() const {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(edit_)) {
        return true;
    }
    bool accepted = true;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            for (const wchar_t* at = text; *at != L'\0' && accepted; ++at) {
                accepted = spinEditAccepts(static_cast<char32_t>(*at));
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return accepted;
}

LRESULT CALLBACK SpinEdit::fieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) {
    bool handled = false;
    const LRESULT result =
        reinterpret_cast<SpinEdit*>(self)->fieldMessage(message, wParam, lParam, handled);
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, fieldProc, 0);
    }
    return handled ? result : DefSubclassProc(window, message, wParam, lParam);
}

LRESULT SpinEdit::fieldMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
    case WM_CHAR:
        // Control characters (Backspace, Ctrl+V and the like) pass.
        if (wParam >= 0x20 && !spinEditAccepts(static_cast<char32_t>(wParam))) {
            MessageBeep(0);
            handled = true;
        }
        return 0;
    case WM_PASTE:
        if (!pasteAccepted()) {
            MessageBeep(0);
            handled = true;
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            step(wParam == VK_UP ? 1 : -1);
            handled = true;
        }
        return 0;
    case WM_KILLFOCUS: {
        // Only a move to another control of the window leaves the field; switching to
        // another program or a message box does not.
        const HWND next = reinterpret_cast<HWND>(wParam);
        const LRESULT result = DefSubclassProc(edit_, message, wParam, lParam);
        if (next != nullptr && GetAncestor(next, GA_ROOT) == GetAncestor(edit_, GA_ROOT)) {
            setValue(value());
        }
        handled = true;
        return result;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom != upDown_ || header->code != UDN_DELTAPOS) {
            return 0;
        }
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        // A click on a button puts the focus into the field, as typing needs it there.
        if (GetFocus() != edit_) {
            SetFocus(edit_);
        }
        step(change->iDelta > 0 ? 1 : -1);
        // The control's own position stays where it is.
        handled = true;
        return TRUE;
    }
    default:
        return 0;
    }
}

} // namespace vantrel::window::win32
