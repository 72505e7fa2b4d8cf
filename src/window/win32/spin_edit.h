// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace vantrel::window::win32 {

// SpinEditTimerInterVal: an edit with its two step buttons (an up-down control) in
// its right end. Unlike an up-down control's own buddy it holds what the user types
// ("0", "-5", "") until the focus moves on to another control of the window; only
// then is the value brought into 1 to 9999. Only digits and signs can be typed or
// pasted, at most four characters; the arrow keys and the step buttons step by 1.
class SpinEdit {
public:
    SpinEdit() = default;
    SpinEdit(const SpinEdit&) = delete;
    SpinEdit& operator=(const SpinEdit&) = delete;

    // Makes the field, a child of `parent` with control identifier `id`.
    void create(HWND parent, int id);

    HWND handle() const { return edit_; }
    HWND stepButtons() const { return upDown_; }

    // The text as typed, read as a whole number; the minimum when it is none.
    int value() const;
    // Clamps into the range and shows the result.
    void setValue(int value);

    // Puts the field at `area` of its parent, the step buttons `buttonWidth` wide.
    void place(const RECT& area, int buttonWidth);

private:
    static LRESULT CALLBACK fieldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT fieldMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    void step(int delta);
    bool pasteAccepted() const;

    HWND edit_ = nullptr;
    HWND upDown_ = nullptr;
};

} // namespace vantrel::window::win32
