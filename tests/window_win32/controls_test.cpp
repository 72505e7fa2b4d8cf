// SPDX-License-Identifier: MIT
// The controls of the window's own make, driven with the messages the system sends
// them: the interval field, the compression slider, the link labels and the hints.

#include "shown_window.h"

#include "window/build_config.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <windows.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::window::win32::test {
namespace {

// --- SpinEditTimerInterVal -----------------------------------------------------------

class IntervalField : public ShownWindow {
protected:
    // Selecting the whole text after giving the field the focus means the first typed or pasted
    // character replaces what the field holds instead of being added to it.
    void SetUp() override {
        ShownWindow::SetUp();
        field = control(Component::SpinEditTimerInterVal);
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
    }

    // Each character goes as a WM_CHAR straight to the field, so the field's own filtering and
    // length limit decide what stays, with no keyboard layout in between.
    void type(const std::string& keys) {
        for (const char key : keys) {
            SendMessageW(field, WM_CHAR, static_cast<WPARAM>(key), 0);
        }
    }

    // Set in SetUp to the field's window; every test of this fixture sends its messages to it.
    HWND field = nullptr;
};

TEST_F(IntervalField, KeepsWhatIsTypedUntilTheFocusMovesToAnotherControl) {
    type("0");
    EXPECT_EQ(windowText(field), "0");
    // Typing 0 puts the field under its lowest value of 1, yet the view reads the 0 back as long
    // as the focus stays; only moving the focus to the browse button turns the text into 1.
    EXPECT_EQ(view().spinEditValue(), 0) << "read as typed, not clamped";

    SetFocus(control(Component::ButBrowseUtFolder));
    EXPECT_EQ(windowText(field), "1");
    EXPECT_EQ(view().spinEditValue(), 1);
}

TEST_F(IntervalField, LeavingTheWindowIsNoLeavingOfTheField) {
    type("-5");
    // Another window takes the focus, as another program or a message box does.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                       nullptr, nullptr, nullptr, nullptr);
    SetFocus(other);
    EXPECT_EQ(windowText(field), "-5");
    EXPECT_EQ(view().spinEditValue(), -5);
    DestroyWindow(other);
}

TEST_F(IntervalField, TakesDigitsAndSignsOnlyAndAtMostFourOfThem) {
    // From "1a.2, x-+34" the letters, dot, comma and spaces are refused, while 1, 2, - and + are
    // kept; 3 and 4 are then refused because four characters are already there, which gives
    // "12-+".
    type("1a.2, x-+34");
    EXPECT_EQ(windowText(field), "12-+");
    // Selecting everything again lets the new digits replace the text; the fifth digit, 5, is
    // refused by the limit of four, which leaves 9876.
    SendMessageW(field, EM_SETSEL, 0, -1);
    type("98765");
    EXPECT_EQ(windowText(field), "9876");
}

TEST_F(IntervalField, PasteOfOtherCharactersIsRefused) {
    // Puts the text on the clipboard as CF_UNICODETEXT and pastes it over the whole field. The
    // block is sized with the terminating nul, so "-42" takes 4 wide characters, 8 bytes. After
    // SetClipboardData the clipboard owns the block, so the lambda does not free it.
    const auto paste = [&](const wchar_t* text) {
        ASSERT_TRUE(OpenClipboard(window.handle()));
        EmptyClipboard();
        const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), text, bytes);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
        SendMessageW(field, EM_SETSEL, 0, -1);
        SendMessageW(field, WM_PASTE, 0, 0);
    };
    // "12ab" holds letters, so the paste is refused as a whole and the field keeps its 250, rather
    // than taking the digits alone.
    paste(L"12ab");
    EXPECT_EQ(windowText(field), "250");
    paste(L"-42");
    EXPECT_EQ(windowText(field), "-42");
}

TEST_F(IntervalField, ArrowKeysAndStepButtonsStepByOneWithinTheRange) {
    // Up from 250 gives 251, and the two downs after it give 249.
    SendMessageW(field, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(windowText(field), "251");
    SendMessageW(field, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(field, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(windowText(field), "249");

    // A click on the lower or upper half of the buttons, with the focus elsewhere.
    SetFocus(control(Component::ButBrowseUtFolder));
    // The step buttons are a window of their own. The clicks are at half its width and at a
    // quarter of its height from the bottom or from the top, so one lands in each half.
    const HWND buttons = window.spinEditStepButtons();
    RECT area{};
    GetClientRect(buttons, &area);
    const auto click = [&](int y) {
        SendMessageW(buttons, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(area.right / 2, y));
        SendMessageW(buttons, WM_LBUTTONUP, 0, MAKELPARAM(area.right / 2, y));
    };
    // The lower half steps down, from 249 to 248.
    click(area.bottom * 3 / 4);
    EXPECT_EQ(windowText(field), "248");
    EXPECT_EQ(GetFocus(), field) << "a step button puts the focus into the field";
    click(area.bottom / 4);
    EXPECT_EQ(windowText(field), "249");

    // 9999 is the top of the range, so a further step up leaves it as it is. A text of 0 lies
    // below the range, and a step down from it lands on 1, the lowest value, not on -1.
    view().setSpinEditValue(9999);
    SendMessageW(field, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(windowText(field), "9999");
    SetWindowTextW(field, L"0");
    SendMessageW(field, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(windowText(field), "1");
}

// --- TrackBarJpgCompression ----------------------------------------------------------

class Slider : public ShownWindow {
protected:
    void SetUp() override {
        ShownWindow::SetUp();
        slider = control(Component::TrackBarJpgCompression);
    }
    HWND slider = nullptr;
};

TEST_F(Slider, HasTheRangeTicksAndStepsOfTheDesign) {
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPAGESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(slider, TBM_GETLINESIZE, 0, 0), 1);
    // A tick every 5, the two ends drawn by the control itself.
    EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 21);
    // The 21 ticks counted above are 100 / 5 = 20 steps plus one, with both ends included. The
    // style checks make the slider horizontal, with ticks on its default side only.
    const auto style = GetWindowLongPtrW(slider, GWL_STYLE);
    EXPECT_TRUE(style & TBS_AUTOTICKS);
    EXPECT_FALSE(style & (TBS_VERT | TBS_TOP | TBS_BOTH | TBS_NOTICKS));
}

TEST_F(Slider, AClickMovesItShowsTheNumberAndLeavesTheFocusOnTheWindow) {
    // The focus starts on a button so the test can see the click move it to the window itself and
    // not onto the slider.
    SetFocus(control(Component::ButBrowseUtFolder));
    RECT channel{};
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // The click is two pixels in from the channel's right end, past the thumb, so the control
    // pages towards it instead of dragging the thumb.
    const int y = (channel.top + channel.bottom) / 2;
    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(channel.right - 2, y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(channel.right - 2, y));
    // The pump lets the slider's scroll notification reach the window, which then writes the
    // number into the compression field.
    pump(window.handle());

    EXPECT_EQ(view().trackBarPosition(), 26) << "a click on the channel moves one page";
    EXPECT_EQ(windowText(control(Component::editJpgCompression)), "26");
    EXPECT_EQ(GetFocus(), window.handle());
}

TEST_F(Slider, APositionSetByCodeIsClampedAndShown) {
    // 250 lies over the maximum of 100 and -3 under the minimum of 0. The view clamps both, and
    // the compression field shows the clamped number.
    view().setTrackBarPosition(250);
    EXPECT_EQ(view().trackBarPosition(), 100);
    EXPECT_EQ(windowText(control(Component::editJpgCompression)), "100");
    view().setTrackBarPosition(-3);
    EXPECT_EQ(windowText(control(Component::editJpgCompression)), "0");
}

// --- WEBLabel1, WEBLabel2 ------------------------------------------------------------

class Links : public ShownWindow {
protected:
    void SetUp() override {
        ShownWindow::SetUp();
        // Link clicks are handed to this opener instead of the system's, so each address and show
        // command is recorded in opened and nothing is launched.
        window.setAddressOpener(
            [this](const std::string& address, int show) { opened.emplace_back(address, show); });
    }

    // The button goes down at (2, 2), inside the label, and comes up at release, so each test
    // chooses whether the release falls on the label.
    void press(HWND label, UINT down, UINT up, POINT release) {
        SendMessageW(label, down, 0, MAKELPARAM(2, 2));
        SendMessageW(label, up, 0, MAKELPARAM(release.x, release.y));
    }

    // One pair for each opened link, in order: the address and the show command.
    std::vector<std::pair<std::string, int>> opened;
};

TEST_F(Links, ReleasingTheLeftButtonOverALinkOpensItsAddressMaximised) {
    press(control(Component::WEBLabel1), WM_LBUTTONDOWN, WM_LBUTTONUP, {3, 3});
    press(control(Component::WEBLabel2), WM_LBUTTONDOWN, WM_LBUTTONUP, {3, 3});
    const std::vector<std::pair<std::string, int>> expected = {
        {std::string("mailto:") + kMailAddress, SW_SHOWMAXIMIZED},
        {kWebAddress, SW_SHOWMAXIMIZED},
    };
    // Order matters here: the mail link comes first, then the web address, as the presses were
    // made.
    EXPECT_EQ(opened, expected);
}

TEST_F(Links, MovingOffBeforeTheReleaseOrTheRightButtonOpensNothing) {
    const HWND label = control(Component::WEBLabel2);
    // At x = -20 the release is left of the label and outside it, so the press is dropped. The
    // right button never opens anything, and a lone WM_LBUTTONUP has no press before it.
    press(label, WM_LBUTTONDOWN, WM_LBUTTONUP, {-20, 3});
    press(label, WM_RBUTTONDOWN, WM_RBUTTONUP, {3, 3});
    // A release that was not pressed on the label.
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(opened.empty());
}

TEST_F(Links, ShowTheHandCursorInBlueUnderlinedText) {
    const HWND label = control(Component::WEBLabel1);
    // WM_SETCURSOR with HTCLIENT is what the system sends as the pointer moves over the label, and
    // the label answers by setting the hand cursor.
    SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));

    const HDC dc = GetDC(label);
    // The parent picks a static control's colours when it answers WM_CTLCOLORSTATIC, so the colour
    // is read back from the device context it was handed.
    SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    ReleaseDC(label, dc);
}

// --- Hints ---------------------------------------------------------------------------

constexpr char kBefore[] = "the hint before";
// The slider's number field and its three percent labels share this one hint.
constexpr char kCompression[] = "Compression of jpg image, 0% best quality, 100% worst quality";

// What the status bar shows once the pointer has moved onto a place of the window: the
// component's hint, nothing, or (no text) the hint from before.
struct HintCase {
    const char* name;
    // The component the pointer moves onto; none for the gap between the group boxes.
    std::optional<Component> onto;
    // An empty string clears the status bar; nullopt means the hint from before stays.
    std::optional<std::string> shows;
};

// Lets the test framework print a case by its name.
void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.name;
}

class Hints : public ShownWindow, public testing::WithParamInterface<HintCase> {};

TEST_P(Hints, TheControlUnderThePointerAloneDecides) {
    const HintCase& c = GetParam();
    // A known text is set first, so a case that keeps the hint can be told apart from one that
    // clears it.
    view().setPanelText(kBefore);
    POINT point{};
    if (c.onto) {
        point = centreOf(*c.onto);
        // Over a group box, a place where none of its controls lies.
        if (placementOf(*c.onto).kind == Kind::GroupBox) {
            RECT box{};
            GetWindowRect(control(*c.onto), &box);
            // The point is six pixels in from the box's lower right corner, in the screen
            // coordinates that GetWindowRect gives.
            point = {box.right - 6, box.bottom - 6};
        }
    } else {
        // Between the required settings and the action group.
        RECT box{};
        GetWindowRect(control(Component::GroupBox2), &box);
        // The point is three pixels under the lower edge of GroupBox2, halfway across it, so it
        // lies on the window itself.
        point = {(box.left + box.right) / 2, box.bottom + 3};
    }
    moveMouseTo(point);
    // value_or turns a kept hint into the text that was set before the move.
    EXPECT_EQ(view().panelText(), c.shows.value_or(kBefore));
}

INSTANTIATE_TEST_SUITE_P(
    Places, Hints,
    testing::Values(
        HintCase{"EditUtFolder", Component::EditUtFolder, "Unreal Tournament 2004 Folder"},
        HintCase{"ButBrowseUtFolder", Component::ButBrowseUtFolder,
                 "Select the Unreal Tournament 2004 Folder"},
        HintCase{"SpinEditTimerInterVal", Component::SpinEditTimerInterVal,
                 "Specifies the interval to check if UT 2004 is running"},
        HintCase{"EditCopyScreenshotsFolder", Component::EditCopyScreenshotsFolder,
                 "Copy Screenshots to Folder"},
        HintCase{"ButBrowseScreenshotsFolderLocation",
                 Component::ButBrowseScreenshotsFolderLocation,
                 "Select the Copy Screenshots to Folder"},
        HintCase{"editJpgCompression", Component::editJpgCompression, kCompression},
        HintCase{"lbl0percetn", Component::lbl0percetn, kCompression},
        HintCase{"lbl50percent", Component::lbl50percent, kCompression},
        HintCase{"lbl100percent", Component::lbl100percent, kCompression},
        HintCase{"ChkBoxStartupMinimized", Component::ChkBoxStartupMinimized,
                 "Make the program start up minimized to the system tray"},
        HintCase{"RadButConvertSreenshots", Component::RadButConvertSreenshots,
                 "Convert bmp screenshots to jpg"},
        HintCase{"RadButCopyConvertSreenshots", Component::RadButCopyConvertSreenshots,
                 "Convert bmp screenshots to jpg and move to the screenshots folder"},
        HintCase{"RadButCopySreenshots", Component::RadButCopySreenshots,
                 "Move bmp screenshots to the screenshots folder"},
        HintCase{"RadButDisabled", Component::RadButDisabled, "Don't convert or move screenshots"},
        HintCase{"WEBLabel1", Component::WEBLabel1, "Mail your comments or questions!"},
        HintCase{"WEBLabel2", Component::WEBLabel2, "Visit the Orlisk Website!"},
        HintCase{"GroupBox1Clears", Component::GroupBox1, ""},
        HintCase{"GroupBox2Clears", Component::GroupBox2, ""},
        HintCase{"GroupBox3Clears", Component::GroupBox3, ""},
        HintCase{"TheWindowBetweenTheGroupsClears", std::nullopt, ""},
        // A hidden image lets the pointer through to its group box.
        HintCase{"HiddenImageCountsAsItsGroupBox", Component::ImgIconDisabled, ""},
        HintCase{"HeadingKeepsTheHint", Component::lblTimerInterval, std::nullopt},
        HintCase{"InformationLabelKeepsTheHint", Component::lblInfo1, std::nullopt},
        HintCase{"AuthorLineKeepsTheHint", Component::Label2, std::nullopt},
        HintCase{"SliderKeepsTheHint", Component::TrackBarJpgCompression, std::nullopt},
        HintCase{"StatusBarKeepsTheHint", Component::StatusBar, std::nullopt}),
    [](const testing::TestParamInfo<HintCase>& row) { return std::string(row.param.name); });

TEST_F(ShownWindow, StepButtonsOfTheIntervalFieldKeepTheHint) {
    view().setPanelText(kBefore);
    RECT buttons{};
    GetWindowRect(window.spinEditStepButtons(), &buttons);
    const POINT point{(buttons.left + buttons.right) / 2, (buttons.top + buttons.bottom) / 2};
    // This check makes sure the point lies on the step buttons and not on the field beside them.
    EXPECT_EQ(windowAt(point), window.spinEditStepButtons());
    moveMouseTo(point);
    EXPECT_EQ(view().panelText(), kBefore);
}

TEST_F(ShownWindow, TheStatusBarIsWrittenOnlyWhenTheHintChanges) {
    // Counted by the status bar's own text-change messages.
    int writes = 0;
    // A lambda with no captures converts to a SUBCLASSPROC pointer. The counter's address comes in
    // as the reference data, and DefSubclassProc passes each message on, so the bar still updates.
    const auto counter = [](HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR count) -> LRESULT {
        if (message == SB_SETTEXTW) {
            ++*reinterpret_cast<int*>(count);
        }
        return DefSubclassProc(bar, message, wParam, lParam);
    };
    SetWindowSubclass(control(Component::StatusBar), counter, 1,
                      reinterpret_cast<DWORD_PTR>(&writes));
    // All four components share one hint. The first move writes it, and the three after it find
    // the same text and skip the write, which gives a count of 1.
    for (const Component onto : {Component::editJpgCompression, Component::lbl0percetn,
                                 Component::lbl50percent, Component::lbl100percent}) {
        moveMouseTo(centreOf(onto));
    }
    EXPECT_EQ(writes, 1);
    // The subclass is removed before writes goes out of scope, since the subclass holds its
    // address.
    RemoveWindowSubclass(control(Component::StatusBar), counter, 1);
}

} // namespace
} // namespace vantrel::window::win32::test
