// SPDX-License-Identifier: MIT
#pragma once

#include "settings/settings.h"
#include "watch/watch_host.h"
#include "window/build_config.h"

#include <array>
#include <cstddef>
#include <optional>

// The options window as one table: every component, where it lies, what it shows, and
// the hint it puts into the status bar. Both views build their controls by walking it;
// adding a control is one row here plus its behaviour.
namespace vantrel::window {

// The components of the options window, in the order the views make them: within each
// parent that is the order in which Tab visits those that take the focus. The window
// itself, its timer and its tray menu are no components.
enum class Component {
    GroupBox1,
    RadButConvertSreenshots,
    RadButCopyConvertSreenshots,
    RadButCopySreenshots,
    RadButDisabled,
    GroupBox2,
    EditUtFolder,
    ButBrowseUtFolder,
    SpinEditTimerInterVal,
    EditCopyScreenshotsFolder,
    ButBrowseScreenshotsFolderLocation,
    ChkBoxStartupMinimized,
    TrackBarJpgCompression,
    editJpgCompression,
    lblUtFolderLocation,
    imgIconEnabled,
    ImgIconConverting,
    lblTimerInterval,
    ImgIconDisabled,
    lblScreenshotsfolder,
    lblJpgCompression,
    lbl0percetn,
    lbl50percent,
    lbl100percent,
    GroupBox3,
    Label2,
    lblInfo1,
    WEBLabel1,
    Label1,
    WEBLabel2,
    // Stays last: it counts the components.
    StatusBar,
};
inline constexpr std::size_t kComponentCount = static_cast<std::size_t>(Component::StatusBar) + 1;

// What a component is; each view makes its toolkit's control of that kind.
enum class Kind {
    GroupBox,
    // The radio buttons of one parent form one group.
    RadioButton,
    CheckBox,
    Button,
    // Shown only: it cannot be typed into, and Tab passes over it.
    ReadOnlyEdit,
    SpinEdit,
    TrackBar,
    Label,
    // Underlined: the headings of the required settings.
    Heading,
    // Blue and underlined; opens its address when clicked.
    LinkLabel,
    // Never visible: it holds one of the tray's icons.
    Image,
    StatusBar,
};

// Whether Tab, the arrow keys or a click can give a component of `kind` the focus.
constexpr bool takesFocus(Kind kind) {
    switch (kind) {
    case Kind::RadioButton:
    case Kind::CheckBox:
    case Kind::Button:
    case Kind::SpinEdit:
    case Kind::TrackBar:
        return true;
    default:
        return false;
    }
}

// Whether a component of `kind` shows its text in the window's font underlined.
constexpr bool underlined(Kind kind) {
    return kind == Kind::Heading || kind == Kind::LinkLabel;
}

// A place in the parent's client area at 96 DPI, in pixels.
struct Box {
    int left;
    int top;
    int width;
    int height;
};

// One component of the window.
struct Placement {
    Component component;
    // As the code names it, misspellings included: the views name their controls so.
    const char* name;
    // None: the window itself.
    std::optional<Component> parent = std::nullopt;
    Kind kind;
    Box place;
    // Sized to its caption in the window's font, from its top-left corner; the size in
    // `place` is then the one "MS Sans Serif" gives.
    bool autoSize = false;
    // UTF-8.
    const char* caption = "";
    // What the status bar shows while the pointer is over it: an empty hint clears the
    // panel; with none the pointer leaves the hint as it was.
    const char* hint = nullptr;
    // A link label's address.
    const char* link = nullptr;
    // The setting a check box shows: loaded into it and saved from it.
    bool settings::Settings::*setting = nullptr;
};

// The client area of the window at 96 DPI.
inline constexpr int kClientWidth = 378;
inline constexpr int kClientHeight = 517;

// The window's font, which the layout is measured for: 11 pixels at 96 DPI.
inline constexpr char kFontFace[] = "MS Sans Serif";
inline constexpr int kFontPoints = 8;

// Shown over the compression's number and its scale.
inline constexpr char kCompressionHint[] =
    "Compression of jpg image, 0% best quality, 100% worst quality";

inline constexpr std::array<Placement, kComponentCount> kLayout{{
    // The action group lies below the required settings but comes first in the tab order.
    {.component = Component::GroupBox1,
     .name = "GroupBox1",
     .kind = Kind::GroupBox,
     .place = {0, 280, 377, 121},
     .caption = " Action When Unreal Tournament 2004 Is Closed ",
     .hint = ""},
    {.component = Component::RadButConvertSreenshots,
     .name = "RadButConvertSreenshots",
     .parent = Component::GroupBox1,
     .kind = Kind::RadioButton,
     .place = {8, 24, 305, 17},
     .caption = "Convert Screenshots to jpg ",
     .hint = "Convert bmp screenshots to jpg"},
    {.component = Component::RadButCopyConvertSreenshots,
     .name = "RadButCopyConvertSreenshots",
     .parent = Component::GroupBox1,
     .kind = Kind::RadioButton,
     .place = {8, 48, 305, 17},
     .caption = "Convert Screenshots to jpg and move to Screenshots Folder",
     .hint = "Convert bmp screenshots to jpg and move to the screenshots folder"},
    {.component = Component::RadButCopySreenshots,
     .name = "RadButCopySreenshots",
     .parent = Component::GroupBox1,
     .kind = Kind::RadioButton,
     .place = {8, 72, 297, 17},
     .caption = "Move Screenshots unconverted to Screenshots Folder",
     .hint = "Move bmp screenshots to the screenshots folder"},
    {.component = Component::RadButDisabled,
     .name = "RadButDisabled",
     .parent = Component::GroupBox1,
     .kind = Kind::RadioButton,
     .place = {8, 96, 305, 17},
     .caption = "Disable Converting and Moving",
     .hint = "Don't convert or move screenshots"},

    {.component = Component::GroupBox2,
     .name = "GroupBox2",
     .kind = Kind::GroupBox,
     .place = {0, 0, 377, 273},
     .caption = " Required Settings ",
     .hint = ""},
    {.component = Component::EditUtFolder,
     .name = "EditUtFolder",
     .parent = Component::GroupBox2,
     .kind = Kind::ReadOnlyEdit,
     .place = {8, 36, 321, 21},
     .hint = "Unreal Tournament 2004 Folder"},
    {.component = Component::ButBrowseUtFolder,
     .name = "ButBrowseUtFolder",
     .parent = Component::GroupBox2,
     .kind = Kind::Button,
     .place = {336, 40, 25, 15},
     .caption = "...",
     .hint = "Select the Unreal Tournament 2004 Folder"},
    // Its value, as the compression's, comes from the settings' defaults.
    {.component = Component::SpinEditTimerInterVal,
     .name = "SpinEditTimerInterVal",
     .parent = Component::GroupBox2,
     .kind = Kind::SpinEdit,
     .place = {8, 88, 57, 22},
     .hint = "Specifies the interval to check if UT 2004 is running"},
    {.component = Component::EditCopyScreenshotsFolder,
     .name = "EditCopyScreenshotsFolder",
     .parent = Component::GroupBox2,
     .kind = Kind::ReadOnlyEdit,
     .place = {8, 140, 321, 21},
     .hint = "Copy Screenshots to Folder"},
    {.component = Component::ButBrowseScreenshotsFolderLocation,
     .name = "ButBrowseScreenshotsFolderLocation",
     .parent = Component::GroupBox2,
     .kind = Kind::Button,
     .place = {336, 144, 25, 17},
     .caption = "...",
     .hint = "Select the Copy Screenshots to Folder"},
    {.component = Component::ChkBoxStartupMinimized,
     .name = "ChkBoxStartupMinimized",
     .parent = Component::GroupBox2,
     .kind = Kind::CheckBox,
     .place = {8, 248, 225, 17},
     .caption = "Start up Program Minimized to System tray",
     .hint = "Make the program start up minimized to the system tray",
     .setting = &settings::Settings::StartupMinimized},
    {.component = Component::TrackBarJpgCompression,
     .name = "TrackBarJpgCompression",
     .parent = Component::GroupBox2,
     .kind = Kind::TrackBar,
     .place = {8, 192, 273, 33}},
    {.component = Component::editJpgCompression,
     .name = "editJpgCompression",
     .parent = Component::GroupBox2,
     .kind = Kind::ReadOnlyEdit,
     .place = {284, 194, 28, 17},
     .hint = kCompressionHint},
    {.component = Component::lblUtFolderLocation,
     .name = "lblUtFolderLocation",
     .parent = Component::GroupBox2,
     .kind = Kind::Heading,
     .place = {8, 20, 149, 13},
     .autoSize = true,
     .caption = "Unreal tournament 2004 Folder:"},
    {.component = Component::imgIconEnabled,
     .name = "imgIconEnabled",
     .parent = Component::GroupBox2,
     .kind = Kind::Image,
     .place = {289, 64, 32, 32}},
    {.component = Component::ImgIconConverting,
     .name = "ImgIconConverting",
     .parent = Component::GroupBox2,
     .kind = Kind::Image,
     .place = {329, 64, 32, 32}},
    {.component = Component::lblTimerInterval,
     .name = "lblTimerInterval",
     .parent = Component::GroupBox2,
     .kind = Kind::Heading,
     .place = {8, 67, 260, 13},
     .autoSize = true,
     .caption = "Unreal tournament 2004 Running Check Timer interval:"},
    {.component = Component::ImgIconDisabled,
     .name = "ImgIconDisabled",
     .parent = Component::GroupBox2,
     .kind = Kind::Image,
     .place = {289, 104, 32, 32}},
    {.component = Component::lblScreenshotsfolder,
     .name = "lblScreenshotsfolder",
     .parent = Component::GroupBox2,
     .kind = Kind::Heading,
     .place = {8, 123, 133, 13},
     .autoSize = true,
     .caption = "Copy Screenshots to Folder:"},
    {.component = Component::lblJpgCompression,
     .name = "lblJpgCompression",
     .parent = Component::GroupBox2,
     .kind = Kind::Heading,
     .place = {8, 171, 127, 13},
     .autoSize = true,
     .caption = "Compression of Jpg Image:"},
    // The scale under the slider: its two ends and its middle.
    {.component = Component::lbl0percetn,
     .name = "lbl0percetn",
     .parent = Component::GroupBox2,
     .kind = Kind::Label,
     .place = {14, 226, 107, 13},
     .caption = "0% Best Quality",
     .hint = kCompressionHint},
    {.component = Component::lbl50percent,
     .name = "lbl50percent",
     .parent = Component::GroupBox2,
     .kind = Kind::Label,
     .place = {120, 226, 73, 13},
     .caption = "<--- 50% --->",
     .hint = kCompressionHint},
    {.component = Component::lbl100percent,
     .name = "lbl100percent",
     .parent = Component::GroupBox2,
     .kind = Kind::Label,
     .place = {196, 226, 92, 13},
     .autoSize = true,
     .caption = "Worst Quality 100%",
     .hint = kCompressionHint},

    {.component = Component::GroupBox3,
     .name = "GroupBox3",
     .kind = Kind::GroupBox,
     .place = {0, 408, 377, 89},
     .caption = " Information ",
     .hint = ""},
    {.component = Component::Label2,
     .name = "Label2",
     .parent = Component::GroupBox3,
     .kind = Kind::Label,
     .place = {8, 24, 324, 13},
     .autoSize = true,
     .caption = kAuthorLine},
    {.component = Component::lblInfo1,
     .name = "lblInfo1",
     .parent = Component::GroupBox3,
     .kind = Kind::Label,
     .place = {8, 48, 22, 13},
     .autoSize = true,
     .caption = "Mail:"},
    {.component = Component::WEBLabel1,
     .name = "WEBLabel1",
     .parent = Component::GroupBox3,
     .kind = Kind::LinkLabel,
     .place = {40, 48, 135, 13},
     .autoSize = true,
     .caption = kMailAddress,
     .hint = "Mail your comments or questions!",
     .link = kMailLink},
    {.component = Component::Label1,
     .name = "Label1",
     .parent = Component::GroupBox3,
     .kind = Kind::Label,
     .place = {8, 64, 16, 13},
     .autoSize = true,
     .caption = "Url:"},
    {.component = Component::WEBLabel2,
     .name = "WEBLabel2",
     .parent = Component::GroupBox3,
     .kind = Kind::LinkLabel,
     .place = {40, 64, 123, 13},
     .autoSize = true,
     .caption = kWebAddress,
     .hint = "Visit the Orlisk Website!",
     .link = kWebAddress},

    {.component = Component::StatusBar,
     .name = "StatusBar",
     .kind = Kind::StatusBar,
     .place = {0, 499, 378, 18}},
}};

constexpr const Placement& placementOf(Component component) {
    return kLayout[static_cast<std::size_t>(component)];
}

// The hidden image that holds each of the tray's icons.
constexpr Component imageOf(watch::TrayIcon icon) {
    switch (icon) {
    case watch::TrayIcon::Converting:
        return Component::ImgIconConverting;
    case watch::TrayIcon::Disabled:
        return Component::ImgIconDisabled;
    case watch::TrayIcon::Enabled:
        break;
    }
    return Component::imgIconEnabled;
}

namespace layout_detail {

constexpr bool inComponentOrder() {
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        if (static_cast<std::size_t>(kLayout[i].component) != i) {
            return false;
        }
    }
    return true;
}

// A parent is made before its children, so views can walk the table once.
constexpr bool parentsFirst() {
    for (const Placement& row : kLayout) {
        if (row.parent && *row.parent >= row.component) {
            return false;
        }
    }
    return true;
}

// Every component lies within its parent's client area, the window's for the groups.
constexpr bool insideParents() {
    for (const Placement& row : kLayout) {
        const Box parent = row.parent ? kLayout[static_cast<std::size_t>(*row.parent)].place
                                      : Box{0, 0, kClientWidth, kClientHeight};
        const Box& place = row.place;
        if (place.left < 0 || place.top < 0 || place.left + place.width > parent.width ||
            place.top + place.height > parent.height) {
            return false;
        }
    }
    return true;
}

// The views read and set a setting as a check box's state, and open a link label's
// address.
constexpr bool kindsFit() {
    for (const Placement& row : kLayout) {
        if (row.setting != nullptr && row.kind != Kind::CheckBox) {
            return false;
        }
        if ((row.kind == Kind::LinkLabel) != (row.link != nullptr)) {
            return false;
        }
    }
    return true;
}

static_assert(inComponentOrder(), "placementOf looks a component up by its row");
static_assert(parentsFirst(), "a component's parent comes before it");
static_assert(insideParents(), "a component lies outside its parent");
static_assert(kindsFit(), "a setting on no check box, or a link label without an address");

} // namespace layout_detail

} // namespace vantrel::window
