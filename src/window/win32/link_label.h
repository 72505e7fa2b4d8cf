// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vantrel::window::win32 {

// A label that opens its address when the left button, pressed on it, is released
// over it; pressing on it, moving off and releasing opens nothing, and neither does
// the right button. The hand cursor shows over it. Its colour and underline come
// from the window (WM_CTLCOLORSTATIC and its font).
class LinkLabel {
public:
    // Opens an address the way the label asks for it.
    using Opener = std::function<void(const std::string& address)>;

    LinkLabel() = default;
    LinkLabel(const LinkLabel&) = delete;
    LinkLabel& operator=(const LinkLabel&) = delete;

    // Makes the label, a child of `parent` showing `text`.
    void create(HWND parent, const std::string& text, std::string address, Opener opener);

    HWND handle() const { return label_; }
    const std::string& address() const { return address_; }
    void setOpener(Opener opener) { opener_ = std::move(opener); }

private:
    static LRESULT CALLBACK labelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    void released(POINT at);

    HWND label_ = nullptr;
    std::string address_;
    Opener opener_;
    bool pressed_ = false;
};

} // namespace vantrel::window::win32
