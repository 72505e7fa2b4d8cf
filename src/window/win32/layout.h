#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace vantrel::window::win32 {

// The components of the options window that are windows of their own, in the
// order they are made: within each parent that is the tab order of those that take
// the focus.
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
    StatusBar,
};
inline constexpr std::size_t kComponentCount = static_cast<std::size_t>(Component::StatusBar) + 1;

enum class Kind {
    GroupBox,
    RadioButton,
    CheckBox,
    Button,
    ReadOnlyEdit,
    SpinEdit,
    TrackBar,
    Label,
    // Underlined: the headings of the required settings.
    Heading,
    LinkLabel,
    // Never visible: it holds one of the tray's icons.
    Image,
    StatusBar,
};

// A component's place in its parent at 96 DPI, left, top, width and height in
// pixels, and what it shows at first.
struct Placement {
    Component component;
    const char* name;
    // None: the window itself.
    std::optional<Component> parent;
    Kind kind;
    int left;
    int top;
    int width;
    int height;
    // Sized to its caption in the window's font, from its top-left corner.
    bool autoSize;
    // UTF-8.
    const char* caption;
};

extern const std::array<Placement, kComponentCount> kLayout;

inline const Placement& placementOf(Component component) {
    return kLayout[static_cast<std::size_t>(component)];
}

// The client area of the window at 96 DPI.
inline constexpr int kClientWidth = 378;
inline constexpr int kClientHeight = 517;

} // namespace vantrel::window::win32
