// SPDX-License-Identifier: MIT
// The window as laid out at 96 DPI: its frame, the place, caption and font of every
// component, the tab order and the tray menu.

#include "shown_window.h"

#include "window/build_config.h"
#include "window/window_layout.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::win32::test {
namespace {

// Where each component must be: the place and size the window was designed with, in
// "MS Sans Serif" at 8 points. A label that sizes itself to its caption has the
// size of its caption in that font; the maker's details are a setting of the build, so
// only their labels' corners are fixed.
struct PlaceCase {
    Component component;
    // Left empty when the component sits directly on the window, which the test checks by
    // comparing GetParent with window.handle().
    std::optional<Component> parent;
    // Not a true rectangle: left and top give the corner, right holds the width (or kAnyWidth) and
    // bottom the height, so {8, 24, 305, 17} is a 305 by 17 box whose corner is at (8, 24).
    RECT place;
    // For the status bar this is the text of its panel, read through the view, since the bar's own
    // window text is not compared.
    std::string caption;
};

// gtest looks this overload up to print a parameter, so a failing case is shown by its component's
// layout name rather than by the raw bytes of the struct.
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << placementOf(c.component).name;
}

// A width of -1 asks only that the measured width be positive, for the labels whose caption, and
// so whose width, comes from the build configuration.
constexpr int kAnyWidth = -1;

// Corners are client pixels of the parent at 96 DPI: the group boxes and the status bar are placed
// on the window, and every other row is relative to the group box named as its parent.
const PlaceCase kPlaces[] = {
    {Component::GroupBox1,
     {},
     {0, 280, 377, 121},
     " Action When Unreal Tournament 2004 Is Closed "},
    {Component::GroupBox2, {}, {0, 0, 377, 273}, " Required Settings "},
    {Component::GroupBox3, {}, {0, 408, 377, 89}, " Information "},
    {Component::StatusBar, {}, {0, 499, 378, 18}, ""},
    {Component::RadButConvertSreenshots,
     Component::GroupBox1,
     {8, 24, 305, 17},
     "Convert Screenshots to jpg "},
    {Component::RadButCopyConvertSreenshots,
     Component::GroupBox1,
     {8, 48, 305, 17},
     "Convert Screenshots to jpg and move to Screenshots Folder"},
    {Component::RadButCopySreenshots,
     Component::GroupBox1,
     {8, 72, 297, 17},
     "Move Screenshots unconverted to Screenshots Folder"},
    {Component::RadButDisabled,
     Component::GroupBox1,
     {8, 96, 305, 17},
     "Disable Converting and Moving"},
    {Component::lblUtFolderLocation,
     Component::GroupBox2,
     {8, 20, 149, 13},
     "Unreal tournament 2004 Folder:"},
    {Component::EditUtFolder, Component::GroupBox2, {8, 36, 321, 21}, ""},
    {Component::ButBrowseUtFolder, Component::GroupBox2, {336, 40, 25, 15}, "..."},
    {Component::imgIconEnabled, Component::GroupBox2, {289, 64, 32, 32}, ""},
    {Component::ImgIconConverting, Component::GroupBox2, {329, 64, 32, 32}, ""},
    {Component::lblTimerInterval,
     Component::GroupBox2,
     {8, 67, 260, 13},
     "Unreal tournament 2004 Running Check Timer interval:"},
    {Component::SpinEditTimerInterVal, Component::GroupBox2, {8, 88, 57, 22}, "250"},
    {Component::ImgIconDisabled, Component::GroupBox2, {289, 104, 32, 32}, ""},
    {Component::lblScreenshotsfolder,
     Component::GroupBox2,
     {8, 123, 133, 13},
     "Copy Screenshots to Folder:"},
    {Component::EditCopyScreenshotsFolder, Component::GroupBox2, {8, 140, 321, 21}, ""},
    {Component::ButBrowseScreenshotsFolderLocation,
     Component::GroupBox2,
     {336, 144, 25, 17},
     "..."},
    {Component::lblJpgCompression,
     Component::GroupBox2,
     {8, 171, 127, 13},
     "Compression of Jpg Image:"},
    {Component::TrackBarJpgCompression, Component::GroupBox2, {8, 192, 273, 33}, ""},
    {Component::editJpgCompression, Component::GroupBox2, {284, 194, 28, 17}, "25"},
    {Component::lbl0percetn, Component::GroupBox2, {14, 226, 107, 13}, "0% Best Quality"},
    {Component::lbl50percent, Component::GroupBox2, {120, 226, 73, 13}, "<--- 50% --->"},
    {Component::lbl100percent, Component::GroupBox2, {196, 226, 92, 13}, "Worst Quality 100%"},
    {Component::ChkBoxStartupMinimized,
     Component::GroupBox2,
     {8, 248, 225, 17},
     "Start up Program Minimized to System tray"},
    {Component::Label2, Component::GroupBox3, {8, 24, kAnyWidth, 13}, kAuthorLine},
    {Component::lblInfo1, Component::GroupBox3, {8, 48, 22, 13}, "Mail:"},
    {Component::WEBLabel1, Component::GroupBox3, {40, 48, kAnyWidth, 13}, kMailAddress},
    {Component::Label1, Component::GroupBox3, {8, 64, 16, 13}, "Url:"},
    {Component::WEBLabel2, Component::GroupBox3, {40, 64, kAnyWidth, 13}, kWebAddress},
};

// A first start's window, not yet shown: what the window holds before any settings.
class Layout : public testing::TestWithParam<PlaceCase> {
protected:
    // A fresh window per case, never shown and given no settings, so each check sees the state
    // right after construction.
    OptionsWindowWin32 window;
};

TEST_P(Layout, ComponentHasItsPlaceParentAndCaption) {
    const PlaceCase& c = GetParam();
    // Stopping here on a null handle keeps GetParent and placeOf from being asked about a control
    // that was never made.
    const HWND control = window.control(c.component);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), c.parent ? window.control(*c.parent) : window.handle());

    const RECT place = placeOf(control);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    // The expected bottom is a height, so the measured one is turned into a height first:
    // GroupBox1 measured at top 280 and bottom 401 gives 121.
    EXPECT_EQ(place.bottom - place.top, c.place.bottom);
    if (c.place.right == kAnyWidth) {
        EXPECT_GT(place.right - place.left, 0);
    } else {
        EXPECT_EQ(place.right - place.left, c.place.right);
    }

    // The status bar's caption lives in its panel rather than its window text, so it is read
    // through the view's panelText().
    if (c.component == Component::StatusBar) {
        OptionsWindowView& view = window;
        EXPECT_EQ(view.panelText(), c.caption);
    } else {
        EXPECT_EQ(windowText(control), c.caption);
    }
}

// gtest builds each case's name from this string, so the layout names must be distinct and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Components, Layout, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<PlaceCase>& row) {
                             return std::string(placementOf(row.param.component).name);
                         });

TEST(Frame, AFixedToolWindowWithOnlyACloseBoxCentredOnTheScreen) {
    OptionsWindowWin32 window;
    const HWND handle = window.handle();
    // The buffer of 64 characters is enough for the expected class name; a longer name would come
    // back cut short and fail the comparison.
    wchar_t windowClass[64]{};
    GetClassNameW(handle, windowClass, 64);
    EXPECT_STREQ(windowClass, L"TFrmVantrel");
    EXPECT_EQ(windowText(handle), "Vantrel");

    // GetWindowLongPtrW returns a LONG_PTR; the style flags sit in its low 32 bits, hence the cast
    // to DWORD.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_SYSMENU);
    // None of the three may be set, so the frame can be neither resized nor minimised nor
    // maximised.
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_FALSE(IsWindowVisible(handle)) << "the window shows before FormCreate decides";

    RECT client{};
    GetClientRect(handle, &client);
    // 378 is the status bar's width, and 517 is its top of 499 plus its height of 18, so the bar
    // runs along the bottom edge of the client area.
    EXPECT_EQ(client.right, 378);
    EXPECT_EQ(client.bottom, 517);

    RECT frame{};
    GetWindowRect(handle, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // MONITOR_DEFAULTTOPRIMARY falls back to the primary monitor when the hidden window lies on
    // none.
    GetMonitorInfoW(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY), &monitor);
    // Comparing doubled centres instead of halves avoids rounding: an odd difference between the
    // frame's and the monitor's sizes leaves the sums one apart, which is allowed.
    EXPECT_LE(
        std::abs((frame.left + frame.right) - (monitor.rcMonitor.left + monitor.rcMonitor.right)),
        1);
    EXPECT_LE(
        std::abs((frame.top + frame.bottom) - (monitor.rcMonitor.top + monitor.rcMonitor.bottom)),
        1);
}

TEST(Fonts, MsSansSerifAtEightPointsUnderlinedForHeadingsAndLinks) {
    OptionsWindowWin32 window;
    for (const Placement& placement : kLayout) {
        // These show no text.
        if (placement.kind == Kind::TrackBar || placement.kind == Kind::Image) {
            continue;
        }
        // WM_GETFONT returns null for a control still on the system font; GetObjectW then fails,
        // and the assert below stops the test on that control.
        const auto font = reinterpret_cast<HFONT>(
            SendMessageW(window.control(placement.component), WM_GETFONT, 0, 0));
        LOGFONTW description{};
        ASSERT_TRUE(GetObjectW(font, sizeof description, &description)) << placement.name;
        EXPECT_STREQ(description.lfFaceName, L"MS Sans Serif") << placement.name;
        // A negative lfHeight is the character height in pixels: 8 points at 96 DPI is 8 × 96 /
        // 72, about 10.67, rounded to 11.
        EXPECT_EQ(description.lfHeight, -11) << placement.name;
        EXPECT_EQ(description.lfWeight, FW_NORMAL) << placement.name;
        // Only headings and link labels are underlined; every other text-bearing kind must not be.
        const bool underlined =
            placement.kind == Kind::Heading || placement.kind == Kind::LinkLabel;
        EXPECT_EQ(description.lfUnderline != 0, underlined) << placement.name;
    }
}

TEST(Images, StayHiddenAndHoldThreeDifferentIconsOf32Pixels) {
    OptionsWindowWin32 window;
    std::vector<HICON> icons;
    for (const Component image :
         {Component::imgIconEnabled, Component::ImgIconConverting, Component::ImgIconDisabled}) {
        const HWND control = window.control(image);
        EXPECT_FALSE(IsWindowVisible(control));
        const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo makes new mask and colour bitmaps that the caller owns, which is why both
        // are deleted below.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        // The mask is as wide as the icon for colour and monochrome icons alike, so its width
        // checks the size of 32 either way.
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, 32);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        icons.push_back(icon);
    }
    // Comparing every pair of handles checks that the three images hold distinct icons.
    EXPECT_NE(icons[0], icons[1]);
    EXPECT_NE(icons[1], icons[2]);
    EXPECT_NE(icons[0], icons[2]);
}

TEST(StatusBar, OnePanelReachingTheRightEnd) {
    OptionsWindowWin32 window;
    int edges[4]{};
    // SB_GETPARTS returns the number of parts; the room for four lets a bar with extra parts show
    // up as a count above 1.
    EXPECT_EQ(SendMessageW(window.control(Component::StatusBar), SB_GETPARTS, 4,
                           reinterpret_cast<LPARAM>(edges)),
              1);
    // A right edge of -1 makes the only panel reach the right border of the bar.
    EXPECT_EQ(edges[0], -1);
}

TEST(PopupMenu, HoldsItsThreeItemsInOrder) {
    OptionsWindowWin32 window;
    const HMENU menu = window.popupMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    const std::pair<UINT, const wchar_t*> items[] = {
        {OptionsWindowWin32::kShowOptions1, L"Show Options"},
        {OptionsWindowWin32::kVisitOrlisk1, L"Visit Orlisk"},
        {OptionsWindowWin32::kExit1, L"Exit"},
    };
    for (int i = 0; i < 3; ++i) {
        wchar_t caption[32]{};
        // Captions are read by position, so this checks the order of the items as well as their
        // text and identifiers.
        GetMenuStringW(menu, static_cast<UINT>(i), caption, 32, MF_BYPOSITION);
        EXPECT_STREQ(caption, items[i].second);
        EXPECT_EQ(GetMenuItemID(menu, i), items[i].first);
    }
}

// --- The keyboard --------------------------------------------------------------------

class Keyboard : public ShownWindow {
protected:
    // Presses Tab where the focus is, through the program's loop.
    HWND tab() {
        const HWND from = GetFocus();
        // Posted rather than sent, so the key goes through the message loop where the window's
        // dialog keys are handled, as a real keypress would.
        PostMessageW(from, WM_KEYDOWN, VK_TAB, 0);
        // If the focus never moves within two seconds, the unchanged focus is returned and the
        // caller's comparison fails.
        pumpUntil(
            window.handle(), [&] { return GetFocus() != from; }, 2s);
        return GetFocus();
    }

    bool tabStop(Component component) const {
        return (GetWindowLongPtrW(control(component), GWL_STYLE) & WS_TABSTOP) != 0;
    }
};

TEST_F(Keyboard, TabVisitsTheControlsInTheirOrderAndTheSliderGivesTheFocusBack) {
    ASSERT_EQ(GetFocus(), control(Component::RadButConvertSreenshots))
        << "the first control in the tab order has the focus";
    // The edit boxes are absent, so Tab must pass them by; the radio group counts as one stop held
    // by its checked button.
    const Component order[] = {
        Component::ButBrowseUtFolder,
        Component::SpinEditTimerInterVal,
        Component::ButBrowseScreenshotsFolderLocation,
        Component::ChkBoxStartupMinimized,
    };
    for (const Component next : order) {
        EXPECT_EQ(tab(), control(next)) << placementOf(next).name;
    }
    // The slider takes the focus only to hand it to the window.
    EXPECT_EQ(tab(), window.handle());
    // From the window, the next Tab wraps back to the checked radio button.
    EXPECT_EQ(tab(), control(Component::RadButConvertSreenshots));
}

TEST_F(Keyboard, OnlyTheCheckedRadioButtonIsATabStop) {
    EXPECT_TRUE(tabStop(Component::RadButConvertSreenshots));
    EXPECT_FALSE(tabStop(Component::RadButDisabled));

    // A click checks a button and makes it the group's only tab stop.
    SendMessageW(control(Component::RadButDisabled), BM_CLICK, 0, 0);
    pump(window.handle());
    EXPECT_TRUE(view().checked(Check::RadButDisabled));
    EXPECT_FALSE(view().checked(Check::RadButConvertSreenshots));
    EXPECT_TRUE(tabStop(Component::RadButDisabled));
    EXPECT_FALSE(tabStop(Component::RadButConvertSreenshots));

    // With none checked, as after a file whose four action keys read false, Tab passes
    // the group by.
    view().setChecked(Check::RadButDisabled, false);
    for (const Component radio :
         {Component::RadButConvertSreenshots, Component::RadButCopyConvertSreenshots,
          Component::RadButCopySreenshots, Component::RadButDisabled}) {
        EXPECT_FALSE(tabStop(radio)) << placementOf(radio).name;
    }
    SetFocus(control(Component::ChkBoxStartupMinimized));
    // With no radio button a tab stop, Tab from the checkbox reaches the window and then skips the
    // whole group to the first browse button.
    EXPECT_EQ(tab(), window.handle());
    EXPECT_EQ(tab(), control(Component::ButBrowseUtFolder));
}

TEST_F(Keyboard, ArrowKeysMoveTheActionWithTheFocus) {
    SetFocus(control(Component::RadButConvertSreenshots));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, 0);
    // Uses the default five-second limit; the assert stops the test if the focus never reaches the
    // second radio button.
    ASSERT_TRUE(pumpUntil(window.handle(), [&] {
        return GetFocus() == control(Component::RadButCopyConvertSreenshots);
    }));
    // The arrow key checks the button it moves to, and that button becomes the group's tab stop.
    EXPECT_TRUE(view().checked(Check::RadButCopyConvertSreenshots));
    EXPECT_FALSE(view().checked(Check::RadButConvertSreenshots));
    EXPECT_TRUE(tabStop(Component::RadButCopyConvertSreenshots));
}

} // namespace
} // namespace vantrel::window::win32::test
