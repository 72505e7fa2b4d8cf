/*
 * Holds the options window's layout as one constant table, with one Placement per Component giving
 * its parent, kind, 96-DPI rectangle, auto-size flag and first caption. The action group and its
 * radio buttons are listed before GroupBox2 and its controls, although the group is drawn below
 * them, so it comes first when components are made in table order. Each child's position is
 * relative to its group box, while the three group boxes and the status bar sit in the client
 * area. placementOf indexes the table by the enum's value, and a compile-time check keeps that
 * valid.
 */
#include "window/win32/layout.h"

#include "window/build_config.h"

namespace vantrel::window::win32 {

namespace {

using enum Component;
// An empty optional marks a placement whose parent is the window itself rather than a component.
constexpr std::optional<Component> kWindow;

} // namespace

// Rows follow the order of Component, so moving a row without moving its enumerator fails the
// check below. As a worked example, the status bar's top of 499 plus its height of 18 ends at 517,
// which is kClientHeight, and its width is kClientWidth. The compression value box starts at 284,
// three pixels right of the slider's end at 8 + 273 = 281.
constexpr std::array<Placement, kComponentCount> kLayout{{
    // The action group lies below the required settings but comes first in the tab
    // order.
    {GroupBox1, "GroupBox1", kWindow, Kind::GroupBox, 0, 280, 377, 121, false,
     " Action When Unreal Tournament 2004 Is Closed "},
    {RadButConvertSreenshots, "RadButConvertSreenshots", GroupBox1, Kind::RadioButton, 8, 24, 305,
     17, false, "Convert Screenshots to jpg "},
    {RadButCopyConvertSreenshots, "RadButCopyConvertSreenshots", GroupBox1, Kind::RadioButton, 8,
     48, 305, 17, false, "Convert Screenshots to jpg and move to Screenshots Folder"},
    {RadButCopySreenshots, "RadButCopySreenshots", GroupBox1, Kind::RadioButton, 8, 72, 297, 17,
     false, "Move Screenshots unconverted to Screenshots Folder"},
    {RadButDisabled, "RadButDisabled", GroupBox1, Kind::RadioButton, 8, 96, 305, 17, false,
     "Disable Converting and Moving"},

    {GroupBox2, "GroupBox2", kWindow, Kind::GroupBox, 0, 0, 377, 273, false, " Required Settings "},
    {EditUtFolder, "EditUtFolder", GroupBox2, Kind::ReadOnlyEdit, 8, 36, 321, 21, false, ""},
    {ButBrowseUtFolder, "ButBrowseUtFolder", GroupBox2, Kind::Button, 336, 40, 25, 15, false,
     "..."},
    {SpinEditTimerInterVal, "SpinEditTimerInterVal", GroupBox2, Kind::SpinEdit, 8, 88, 57, 22,
     false, "250"},
    {EditCopyScreenshotsFolder, "EditCopyScreenshotsFolder", GroupBox2, Kind::ReadOnlyEdit, 8, 140,
     321, 21, false, ""},
    {ButBrowseScreenshotsFolderLocation, "ButBrowseScreenshotsFolderLocation", GroupBox2,
     Kind::Button, 336, 144, 25, 17, false, "..."},
    {ChkBoxStartupMinimized, "ChkBoxStartupMinimized", GroupBox2, Kind::CheckBox, 8, 248, 225, 17,
     false, "Start up Program Minimized to System tray"},
    {TrackBarJpgCompression, "TrackBarJpgCompression", GroupBox2, Kind::TrackBar, 8, 192, 273, 33,
     false, ""},
    {editJpgCompression, "editJpgCompression", GroupBox2, Kind::ReadOnlyEdit, 284, 194, 28, 17,
     false, "25"},
    {lblUtFolderLocation, "lblUtFolderLocation", GroupBox2, Kind::Heading, 8, 20, 149, 13, true,
     "Unreal tournament 2004 Folder:"},
    {imgIconEnabled, "imgIconEnabled", GroupBox2, Kind::Image, 289, 64, 32, 32, false, ""},
    {ImgIconConverting, "ImgIconConverting", GroupBox2, Kind::Image, 329, 64, 32, 32, false, ""},
    {lblTimerInterval, "lblTimerInterval", GroupBox2, Kind::Heading, 8, 67, 260, 13, true,
     "Unreal tournament 2004 Running Check Timer interval:"},
    {ImgIconDisabled, "ImgIconDisabled", GroupBox2, Kind::Image, 289, 104, 32, 32, false, ""},
    {lblScreenshotsfolder, "lblScreenshotsfolder", GroupBox2, Kind::Heading, 8, 123, 133, 13, true,
     "Copy Screenshots to Folder:"},
    {lblJpgCompression, "lblJpgCompression", GroupBox2, Kind::Heading, 8, 171, 127, 13, true,
     "Compression of Jpg Image:"},
    // The scale under the slider: its two ends and its middle.
    {lbl0percetn, "lbl0percetn", GroupBox2, Kind::Label, 14, 226, 107, 13, false,
     "0% Best Quality"},
    {lbl50percent, "lbl50percent", GroupBox2, Kind::Label, 120, 226, 73, 13, false,
     "<--- 50% --->"},
    {lbl100percent, "lbl100percent", GroupBox2, Kind::Label, 196, 226, 92, 13, true,
     "Worst Quality 100%"},

    {GroupBox3, "GroupBox3", kWindow, Kind::GroupBox, 0, 408, 377, 89, false, " Information "},
    {Label2, "Label2", GroupBox3, Kind::Label, 8, 24, 324, 13, true, kAuthorLine},
    {lblInfo1, "lblInfo1", GroupBox3, Kind::Label, 8, 48, 22, 13, true, "Mail:"},
    {WEBLabel1, "WEBLabel1", GroupBox3, Kind::LinkLabel, 40, 48, 135, 13, true, kMailAddress},
    {Label1, "Label1", GroupBox3, Kind::Label, 8, 64, 16, 13, true, "Url:"},
    {WEBLabel2, "WEBLabel2", GroupBox3, Kind::LinkLabel, 40, 64, 123, 13, true, kWebAddress},

    {StatusBar, "StatusBar", kWindow, Kind::StatusBar, 0, 499, 378, 18, false, ""},
}};

namespace {

// True only when each row i names the enumerator whose value is i, so that placementOf(c) returns
// c's own row. A missing trailing row is value-initialized with component 0 and also fails this
// check, which stops the build.
constexpr bool inComponentOrder() {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        if (static_cast<std::size_t>(kLayout[i].component) != i)
            return false;
    }
    return true;
}

// placementOf looks a component up by its place in the table.
static_assert(inComponentOrder());

} // namespace

} // namespace vantrel::window::win32
