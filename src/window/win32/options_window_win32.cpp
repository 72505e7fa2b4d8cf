// SPDX-License-Identifier: MIT
#include "window/win32/options_window_win32.h"

#include "platform/text_win32.h"
#include "settings/settings.h"
#include "window/win32/dpi.h"
#include "window/win32/folder_picker.h"
#include "window/win32/message_box.h"
#include "window/window_place.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cwctype>
#include <utility>

namespace vantrel::window::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"TFrmVantrel";
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
// A tool window: a small caption bar with only a close box, and no taskbar button.
constexpr DWORD kWindowExStyle = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;

constexpr UINT_PTR kTimerId = 1;
constexpr int kFirstControlId = 1000;
// The spin edit's step buttons.
constexpr int kStepButtonWidth = 15;
constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// The first radio button of its parent starts the group that the arrow keys move in.
bool firstOfItsGroup(const Placement& radio) {
    for (const Placement& row : kLayout) {
        if (row.kind == Kind::RadioButton && row.parent == radio.parent) {
            return row.component == radio.component;
        }
    }
    return false;
}

// The resource of an image's icon: its name in capitals, as the resource compiler keeps it.
std::wstring resourceName(const char* name) {
    std::wstring resource = platform::toWide(name);
    for (wchar_t& letter : resource) {
        letter = static_cast<wchar_t>(std::towupper(letter));
    }
    return resource;
}

HMENU controlId(Component component) {
    return reinterpret_cast<HMENU>(
        static_cast<INT_PTR>(kFirstControlId + static_cast<int>(component)));
}

std::wstring windowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// "MS Sans Serif" at 8 points, the window's font. It is a bitmap font made for 96 DPI;
// at any other the dialog font keeps the text sharp: Windows gives its outline twin,
// Microsoft Sans Serif, for it.
HFONT createFont(unsigned dpi, bool underlined) {
    const std::wstring face = dpi == kDesignDpi ? platform::toWide(kFontFace) : L"MS Shell Dlg";
    return CreateFontW(-MulDiv(kFontPoints, static_cast<int>(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       underlined ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       face.c_str());
}

// The size a label with `font` needs for its caption.
SIZE captionSize(HWND label, HFONT font) {
    const std::wstring caption = windowText(label);
    const HDC dc = GetDC(label);
    const HGDIOBJ previous = SelectObject(dc, font);
    RECT needed{0, 0, 0, 0};
    DrawTextW(dc, caption.c_str(), -1, &needed, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    if (caption.empty()) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        needed.bottom = metrics.tmHeight;
    }
    SelectObject(dc, previous);
    ReleaseDC(label, dc);
    return {needed.right, needed.bottom};
}

void shellOpen(HWND owner, const std::string& address, int showCommand) {
    // Whether the shell found a program for it is not reported.
    ShellExecuteW(owner, L"open", platform::toWide(address).c_str(), L"", L"", showCommand);
}

} // namespace

OptionsWindowWin32::OptionsWindowWin32()
    : notifyArea_([this](watch::TrayIcon icon) {
          return reinterpret_cast<HICON>(SendMessageW(imageOf(icon), STM_GETICON, 0, 0));
      }) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX classes{sizeof classes,
                                 ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    // The window has no icon of its own: the program's main icon applies.
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    // A class made by an earlier window of the process stays registered.
    RegisterClassExW(&windowClass);

    // Hidden: the creation handler decides whether the window shows.
    CreateWindowExW(kWindowExStyle, kWindowClass, L"Vantrel", kWindowStyle, 0, 0, 0, 0, nullptr,
                    nullptr, instance, this);
    createControls();
    createPopupMenu();
    arrange(dpiOf(window_));
    centreOnPrimaryMonitor();
}

OptionsWindowWin32::~OptionsWindowWin32() {
    if (window_ != nullptr) {
        DestroyWindow(window_);
    }
    if (PopupMenu != nullptr) {
        DestroyMenu(PopupMenu);
    }
    for (const HICON icon : icons_) {
        if (icon != nullptr) {
            DestroyIcon(icon);
        }
    }
    DeleteObject(font_);
    DeleteObject(underlinedFont_);
}

void OptionsWindowWin32::createControls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const Placement& placement : kLayout) {
        const HWND control = createControl(placement);
        controls_[static_cast<std::size_t>(placement.component)] = control;
        SetWindowSubclass(control, componentProc, static_cast<UINT_PTR>(placement.component),
                          reinterpret_cast<DWORD_PTR>(this));
    }

    const HWND trackBar = control(Component::TrackBarJpgCompression);
    SendMessageW(trackBar, TBM_SETRANGE, FALSE,
                 MAKELPARAM(settings::kJpgCompressionMin, settings::kJpgCompressionMax));
    SendMessageW(trackBar, TBM_SETTICFREQ, 5, 0);
    SendMessageW(trackBar, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(trackBar, TBM_SETLINESIZE, 0, 1);
    SendMessageW(trackBar, TBM_SETSEL, FALSE, MAKELPARAM(0, 0));

    for (const watch::TrayIcon icon :
         {watch::TrayIcon::Enabled, watch::TrayIcon::Converting, watch::TrayIcon::Disabled}) {
        const HICON picture = static_cast<HICON>(
            LoadImageW(instance, resourceName(placementOf(window::imageOf(icon)).name).c_str(),
                       IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
        icons_[static_cast<std::size_t>(icon)] = picture;
        SendMessageW(imageOf(icon), STM_SETICON, reinterpret_cast<WPARAM>(picture), 0);
    }

    logic_.showInitialValues();
}

HWND OptionsWindowWin32::createControl(const Placement& placement) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const HWND parent = placement.parent ? control(*placement.parent) : window_;
    const std::wstring caption = platform::toWide(placement.caption);
    const HMENU id = controlId(placement.component);
    const auto make = [&](DWORD exStyle, const wchar_t* windowClass, DWORD style) {
        return CreateWindowExW(exStyle, windowClass, caption.c_str(), WS_CHILD | style, 0, 0, 0, 0,
                               parent, id, instance, nullptr);
    };

    switch (placement.kind) {
    case Kind::GroupBox:
        // The parent of its controls, as the group boxes of the form toolkit are; the
        // dialog keys reach into it.
        return make(WS_EX_CONTROLPARENT, L"BUTTON",
                    WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | BS_GROUPBOX);
    case Kind::RadioButton:
        // One group: a click or an arrow key checks a button and unchecks the others.
        // Code may leave none checked.
        return make(0, L"BUTTON",
                    WS_VISIBLE | BS_AUTORADIOBUTTON | (firstOfItsGroup(placement) ? WS_GROUP : 0));
    case Kind::CheckBox:
        return make(0, L"BUTTON", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX);
    case Kind::Button:
        return make(0, L"BUTTON", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON);
    case Kind::ReadOnlyEdit:
        // Shown only: it cannot be typed into, and Tab passes over it.
        return make(WS_EX_CLIENTEDGE, L"EDIT",
                    WS_VISIBLE | WS_GROUP | ES_READONLY | ES_AUTOHSCROLL);
    case Kind::SpinEdit:
        spinEdit_.create(parent, static_cast<int>(reinterpret_cast<INT_PTR>(id)));
        SetWindowLongPtrW(spinEdit_.handle(), GWL_STYLE,
                          GetWindowLongPtrW(spinEdit_.handle(), GWL_STYLE) | WS_GROUP);
        return spinEdit_.handle();
    case Kind::TrackBar:
        return make(0, TRACKBAR_CLASSW,
                    WS_VISIBLE | WS_TABSTOP | WS_GROUP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS |
                        TBS_ENABLESELRANGE);
    case Kind::Label:
    case Kind::Heading:
        // SS_NOTIFY: a label takes the mouse, so the hint under the pointer stays rather
        // than the group box's clearing it.
        return make(0, L"STATIC", WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_NOTIFY);
    case Kind::LinkLabel: {
        LinkLabel& label = links_[placement.component];
        label.create(parent, placement.caption, placement.link,
                     [this](const std::string& link) { openWith(link, SW_SHOWMAXIMIZED); });
        return label.handle();
    }
    case Kind::Image:
        return make(0, L"STATIC", SS_ICON);
    case Kind::StatusBar:
        return make(0, STATUSCLASSNAMEW, WS_VISIBLE | CCS_NOPARENTALIGN | CCS_NORESIZE);
    }
    return nullptr;
}

void OptionsWindowWin32::createPopupMenu() {
    // Shown only from the tray icon, never as this window's context menu.
    PopupMenu = CreatePopupMenu();
    AppendMenuW(PopupMenu, MF_STRING, kShowOptions1, L"Show Options");
    AppendMenuW(PopupMenu, MF_STRING, kVisitOrlisk1, L"Visit Orlisk");
    AppendMenuW(PopupMenu, MF_STRING, kExit1, L"Exit");
}

void OptionsWindowWin32::arrange(unsigned dpi) {
    dpi_ = dpi;
    const HFONT oldFont = font_;
    const HFONT oldUnderlined = underlinedFont_;
    font_ = createFont(dpi, false);
    underlinedFont_ = createFont(dpi, true);

    for (const Placement& placement : kLayout) {
        const HWND control = this->control(placement.component);
        const HFONT font = underlined(placement.kind) ? underlinedFont_ : font_;
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

        const Box& place = placement.place;
        int width = scaled(place.width, dpi);
        int height = scaled(place.height, dpi);
        if (placement.autoSize) {
            const SIZE needed = captionSize(control, font);
            width = needed.cx;
            height = needed.cy;
        }
        const RECT area{scaled(place.left, dpi), scaled(place.top, dpi),
                        scaled(place.left, dpi) + width, scaled(place.top, dpi) + height};
        if (placement.kind == Kind::SpinEdit) {
            spinEdit_.place(area, scaled(kStepButtonWidth, dpi));
        } else if (placement.kind == Kind::Image) {
            // The picture keeps its own size.
            SetWindowPos(control, nullptr, area.left, area.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            MoveWindow(control, area.left, area.top, width, height, FALSE);
        }
    }
    // One panel; the last panel always reaches the right end.
    int panelEdge = -1;
    SendMessageW(control(Component::StatusBar), SB_SETPARTS, 1,
                 reinterpret_cast<LPARAM>(&panelEdge));

    const int width = scaled(kClientWidth, dpi);
    const int height = scaled(kClientHeight, dpi);
    SIZE frame = windowSizeFor(width, height, kWindowStyle, kWindowExStyle, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the frame the system draws differs from what it reported, the client area
    // still gets its size.
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height) {
        frame.cx += width - client.right;
        frame.cy += height - client.bottom;
        SetWindowPos(window_, nullptr, 0, 0, frame.cx, frame.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window_, nullptr, TRUE);

    if (oldFont != nullptr) {
        DeleteObject(oldFont);
    }
    if (oldUnderlined != nullptr) {
        DeleteObject(oldUnderlined);
    }
}

void OptionsWindowWin32::centreOnPrimaryMonitor() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    RECT frame{};
    GetWindowRect(window_, &frame);
    const RECT& screen = monitor.rcMonitor;
    const ScreenPoint place = centredPlace(
        frame.right - frame.left, frame.bottom - frame.top,
        {screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top});
    SetWindowPos(window_, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OptionsWindowWin32::destroyForm() {
    if (formDestroyed_) {
        return;
    }
    formDestroyed_ = true;
    // The window goes first, as it is being destroyed; an error of the save then
    // stands alone.
    ShowWindow(window_, SW_HIDE);
    try {
        logic_.FormDestroy();
    } catch (const settings::SettingsWriteError& error) {
        win32::messageBox(nullptr, std::string(error.what()) + ".", "Vantrel",
                          kMbOk | kMbIconError);
    }
    DestroyWindow(window_);
}

void OptionsWindowWin32::setTrayAvailability(std::function<bool()> available) {
    trayAvailable_ = std::move(available);
}

void OptionsWindowWin32::setAddressOpener(AddressOpener opener) {
    addressOpener_ = std::move(opener);
}

LRESULT CALLBACK OptionsWindowWin32::windowProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<OptionsWindowWin32*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<OptionsWindowWin32*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->windowMessage(message, wParam, lParam);
}

LRESULT OptionsWindowWin32::windowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        // Every request to close: the close box, the system menu, Alt+F4. The window
        // stays as the handler leaves it; closing never ends the program.
        TCloseAction Action = TCloseAction::caHide;
        logic_.FormClose(Action);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kTimerId) {
            logic_.TimerTimer();
        }
        return 0;
    case WM_COMMAND:
        command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_HSCROLL:
        // Every scroll notification while the slider moves is a change.
        if (reinterpret_cast<HWND>(lParam) == control(Component::TrackBarJpgCompression)) {
            logic_.TrackBarJpgCompressionChange();
        }
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return controlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message,
                             wParam, lParam);
    case WM_MOUSEMOVE:
        logic_.FormMouseMove();
        return 0;
    case WM_ACTIVATE:
        activated(LOWORD(wParam) != WA_INACTIVE);
        return 0;
    case WM_DPICHANGED: {
        const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
        arrange(LOWORD(wParam));
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_KEYDOWN:
        if (shortCut(wParam)) {
            return 0;
        }
        break;
    case WM_ENDSESSION:
        // The session ends: the program ends as Exit does, and the settings are saved
        // before the system ends the process.
        if (wParam != FALSE) {
            logic_.Exit1Click();
            destroyForm();
        }
        return 0;
    default:
        break;
    }
    if (message == kTrayCallbackMessage && lParam == NIN_BALLOONUSERCLICK) {
        if (!noteFolder_.empty()) {
            openWith(noteFolder_, SW_SHOWNORMAL);
        }
        return 0;
    }
    if (message == kTrayCallbackMessage) {
        logic_.WMTrayIcon(static_cast<std::uint32_t>(wParam), static_cast<std::uint32_t>(lParam));
        return 0;
    }
    if (message == NotifyArea::taskbarCreatedMessage()) {
        notifyArea_.taskbarCreated();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void OptionsWindowWin32::command(int id, int code, HWND from) {
    if (from == nullptr) {
        switch (id) {
        case kShowOptions1:
            logic_.ShowOptions1Click();
            break;
        case kVisitOrlisk1:
            logic_.VisitOrlisk1Click();
            break;
        case kExit1:
            logic_.Exit1Click();
            break;
        default:
            break;
        }
        return;
    }
    if (code != BN_CLICKED) {
        return;
    }
    if (from == control(Component::ButBrowseUtFolder)) {
        logic_.ButBrowseUtFolderClick();
        return;
    }
    if (from == control(Component::ButBrowseScreenshotsFolderLocation)) {
        logic_.ButBrowseScreenshotsFolderLocationClick();
        return;
    }
    // A radio button clicked, or reached with the arrow keys.
    const std::optional<Component> clicked = componentOf(from);
    if (clicked && placementOf(*clicked).kind == Kind::RadioButton) {
        setChecked(*clicked, true);
    }
}

LRESULT OptionsWindowWin32::controlColour(HDC dc, HWND from, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    const std::optional<Component> component = componentOf(from);
    const std::optional<Kind> kind =
        component ? std::optional(placementOf(*component).kind) : std::nullopt;
    // Read-only edits keep the white of an edit, as the form toolkit draws them.
    if (kind == Kind::ReadOnlyEdit) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    const LRESULT brush = DefWindowProcW(window_, message, wParam, lParam);
    if (kind == Kind::LinkLabel) {
        SetTextColor(dc, kLinkColour);
    }
    return brush;
}

void OptionsWindowWin32::activated(bool active) {
    // The control that had the focus gets it back when the window is active again, as
    // in a dialog; at first the first control in the tab order gets it.
    if (!active) {
        const HWND focus = GetFocus();
        if (focus == window_ || IsChild(window_, focus)) {
            lastFocus_ = focus;
        }
        return;
    }
    HWND next = lastFocus_;
    // Focus on a radio button that code has unchecked would check it again.
    const bool usable =
        next == window_ || (next != nullptr && IsChild(window_, next) && IsWindowVisible(next) &&
                            IsWindowEnabled(next) &&
                            !(SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON &&
                              SendMessageW(next, BM_GETCHECK, 0, 0) != BST_CHECKED));
    if (!usable) {
        next = GetNextDlgTabItem(window_, nullptr, FALSE);
    }
    SetFocus(next != nullptr ? next : window_);
}

void OptionsWindowWin32::updateRadioTabStops() {
    // Tab reaches the group through its checked button only.
    for (const Placement& radio : kLayout) {
        if (radio.kind != Kind::RadioButton) {
            continue;
        }
        const HWND button = control(radio.component);
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        const bool isChecked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
        SetWindowLongPtrW(button, GWL_STYLE, isChecked ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

bool OptionsWindowWin32::shortCut(WPARAM key) {
    bool Handled = false;
    logic_.FormShortCut(static_cast<std::uint32_t>(key), GetKeyState(VK_CONTROL) < 0, Handled);
    return Handled;
}

void OptionsWindowWin32::openWith(const std::string& address, int showCommand) {
    if (addressOpener_) {
        addressOpener_(address, showCommand);
    } else {
        shellOpen(window_, address, showCommand);
    }
}

LRESULT CALLBACK OptionsWindowWin32::componentProc(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam, UINT_PTR index, DWORD_PTR self) {
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, componentProc, index);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return reinterpret_cast<OptionsWindowWin32*>(self)->componentMessage(
        static_cast<Component>(index), window, message, wParam, lParam);
}

LRESULT OptionsWindowWin32::componentMessage(Component component, HWND window, UINT message,
                                             WPARAM wParam, LPARAM lParam) {
    const Kind kind = placementOf(component).kind;
    // The control that has the keyboard: the window's keys are for the window.
    if (message == WM_KEYDOWN && shortCut(wParam)) {
        return 0;
    }
    if (message == WM_MOUSEMOVE) {
        // Only the control under the pointer reacts; its parent does not.
        logic_.ComponentMouseMove(component);
    } else if (kind == Kind::GroupBox) {
        switch (message) {
        case WM_NCHITTEST:
            // A group box lets the pointer through to its parent; here it has a
            // handler of its own.
            return HTCLIENT;
        case WM_ERASEBKGND: {
            RECT area{};
            GetClientRect(window, &area);
            FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_BTNFACE));
            return TRUE;
        }
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_HSCROLL:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            // What its controls tell their parent is for the window.
            return SendMessageW(window_, message, wParam, lParam);
        default:
            break;
        }
    } else if (kind == Kind::TrackBar && message == WM_SETFOCUS) {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        logic_.TrackBarJpgCompressionEnter();
        return result;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

std::optional<Component> OptionsWindowWin32::componentOf(HWND window) const {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (window != nullptr && controls_[i] == window) {
            return static_cast<Component>(i);
        }
    }
    return std::nullopt;
}

HWND OptionsWindowWin32::imageOf(watch::TrayIcon icon) const {
    return control(window::imageOf(icon));
}

std::string OptionsWindowWin32::text(Edit edit) const {
    return platform::fromWide(windowText(control(edit)));
}

void OptionsWindowWin32::setText(Edit edit, const std::string& text) {
    SetWindowTextW(control(edit), platform::toWide(text).c_str());
}

bool OptionsWindowWin32::checked(Check button) const {
    return SendMessageW(control(button), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void OptionsWindowWin32::setChecked(Check button, bool checked) {
    SendMessageW(control(button), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    const Placement& placement = placementOf(button);
    if (placement.kind != Kind::RadioButton) {
        return;
    }
    if (checked) {
        for (const Placement& other : kLayout) {
            if (other.kind == Kind::RadioButton && other.parent == placement.parent &&
                other.component != button) {
                SendMessageW(control(other.component), BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
    }
    updateRadioTabStops();
}

int OptionsWindowWin32::spinEditValue() const {
    return spinEdit_.value();
}

void OptionsWindowWin32::setSpinEditValue(int value) {
    spinEdit_.setValue(value);
}

int OptionsWindowWin32::trackBarPosition() const {
    return static_cast<int>(
        SendMessageW(control(Component::TrackBarJpgCompression), TBM_GETPOS, 0, 0));
}

void OptionsWindowWin32::setTrackBarPosition(int position) {
    const int clamped = settings::clampJpgCompression(position);
    if (clamped == trackBarPosition()) {
        return;
    }
    // A position set by code raises no notification of the control's own.
    SendMessageW(control(Component::TrackBarJpgCompression), TBM_SETPOS, TRUE, clamped);
    logic_.TrackBarJpgCompressionChange();
}

std::string OptionsWindowWin32::panelText() const {
    const HWND bar = control(Component::StatusBar);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return platform::fromWide(text);
}

void OptionsWindowWin32::setPanelText(const std::string& text) {
    SendMessageW(control(Component::StatusBar), SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(platform::toWide(text).c_str()));
}

WindowHandle OptionsWindowWin32::formHandle() {
    return window_;
}

void OptionsWindowWin32::showWindow() {
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window_);
}

void OptionsWindowWin32::hideWindow() {
    ShowWindow(window_, SW_HIDE);
}

void OptionsWindowWin32::minimizeWindow() {
    // Hidden, with no tray icon to bring it back, the program would be out of reach.
    // A tool window has no taskbar button, so the window becomes an ordinary one first.
    const LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if (exStyle & WS_EX_TOOLWINDOW) {
        SetWindowLongPtrW(window_, GWL_EXSTYLE, (exStyle & ~WS_EX_TOOLWINDOW) | WS_EX_APPWINDOW);
        SetWindowLongPtrW(window_, GWL_STYLE,
                          GetWindowLongPtrW(window_, GWL_STYLE) | WS_MINIMIZEBOX);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
}

bool OptionsWindowWin32::trayAvailable() const {
    if (trayAvailable_) {
        return trayAvailable_();
    }
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}

bool OptionsWindowWin32::windowShown() const {
    return IsWindowVisible(window_) != FALSE && IsIconic(window_) == FALSE;
}

void OptionsWindowWin32::focusWindow() {
    SetFocus(window_);
}

void OptionsWindowWin32::notifyIcon(NotifyIconMessage message, const NotifyIconData& data) {
    notifyArea_.notifyIcon(message, data);
}

void OptionsWindowWin32::popupMenuAtCursor() {
    POINT at{};
    GetCursorPos(&at);
    // The menu closes when the user clicks elsewhere only if its window is the
    // foreground one; a hidden window stays hidden.
    SetForegroundWindow(window_);
    TrackPopupMenu(PopupMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
    // Lets the shell see the menu gone before the next click on the icon.
    PostMessageW(window_, WM_NULL, 0, 0);
}

void OptionsWindowWin32::showNote(const std::string& title, const std::string& text,
                                  const std::string& folder) {
    // Only on the icon that is up: with the window shown instead, no balloon.
    if (notifyArea_.showBalloon(title, text)) {
        // The shell opens folders by their Windows spelling.
        noteFolder_ = folder;
        std::replace(noteFolder_.begin(), noteFolder_.end(), '/', '\\');
    }
}

void OptionsWindowWin32::setTimerEnabled(bool enabled) {
    if (enabled == timerEnabled_) {
        return;
    }
    timerEnabled_ = enabled;
    applyTimer();
}

void OptionsWindowWin32::setTimerInterval(int milliseconds) {
    if (milliseconds == timerInterval_) {
        return;
    }
    timerInterval_ = milliseconds;
    applyTimer();
}

void OptionsWindowWin32::applyTimer() {
    // A new interval restarts a running timer; at 0 or below it does not tick.
    if (timerEnabled_ && timerInterval_ > 0) {
        SetTimer(window_, kTimerId, static_cast<UINT>(timerInterval_), nullptr);
    } else {
        KillTimer(window_, kTimerId);
    }
}

int OptionsWindowWin32::messageBox(const std::string& text, const std::string& caption,
                                   unsigned flags) {
    return win32::messageBox(window_, text, caption, flags);
}

bool OptionsWindowWin32::browseForFolder(const std::string& title, const std::string& startFolder,
                                         std::string& path) {
    return BrowseForFolder(window_, title, startFolder, path);
}

void OptionsWindowWin32::openAddress(const std::string& address) {
    openWith(address, SW_SHOWNORMAL);
}

void OptionsWindowWin32::terminate() {
    terminated_ = true;
    // The handler that asks finishes first; then the message loop, and any box's loop
    // running at the time, ends.
    PostQuitMessage(0);
}

std::string OptionsWindowWin32::executablePath() const {
    if (!executablePath_.empty()) {
        return executablePath_;
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return platform::fromWide(path);
}

bool OptionsWindowWin32::gameWindowExists() {
    return gameWindows_.gameWindowExists();
}

bool OptionsWindowWin32::gameProcessRuns(const std::vector<std::string>& executables) {
    return gameProcesses_.gameProcessRuns(executables);
}

} // namespace vantrel::window::win32
