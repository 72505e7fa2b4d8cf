// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

// What a person does at the desktop, done through the X server: finding windows by
// their title or class, looking at their state, clicking, typing and closing them.
// Input goes through the XTEST extension, so programs see it as real input.
namespace vantrel::e2e {

using WindowId = std::uint32_t;

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// WM_STATE of a client window, as the window manager keeps it.
enum class WmState { None, Withdrawn, Normal, Iconic };

class Desktop {
public:
    // Connects to `display`; throws std::runtime_error when it cannot, or when the
    // server lacks the XTEST extension.
    explicit Desktop(const std::string& display);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Shown client windows (viewable, and in the normal state for the window manager)
    // whose title (_NET_WM_NAME, else WM_NAME) is `title`.
    std::vector<WindowId> windowsTitled(const std::string& title);
    // Windows, mapped or not, whose WM_CLASS instance is `instance`, and that lie
    // below a window whose WM_CLASS class is `ancestorClass` (any ancestor when empty).
    std::vector<WindowId> windowsOfInstance(const std::string& instance,
                                            const std::string& ancestorClass = {});
    // Viewable override-redirect windows whose WM_CLASS instance is `instance`:
    // menus and other pop-ups.
    std::vector<WindowId> popupsOf(const std::string& instance);

    // True when some client owns the selection `name`, as a tray host owns
    // "_NET_SYSTEM_TRAY_S0".
    bool selectionOwned(const char* name);

    bool viewable(WindowId window);
    // Whether taskbars list the window: an ordinary window (_NET_WM_WINDOW_TYPE), not
    // asking to be left out (_NET_WM_STATE_SKIP_TASKBAR) and not standing for another.
    bool listedInTaskbars(WindowId window);
    WmState wmState(WindowId window);
    // The window's place on the screen; nothing when it is gone.
    std::optional<Rect> geometry(WindowId window);
    // The place of the window with the frame the window manager put around it (its
    // caption bar and borders); nothing when it is gone or has no frame yet.
    std::optional<Rect> frameGeometry(WindowId window);

    // Asks the window to close, as its close box does (WM_DELETE_WINDOW).
    void close(WindowId window);
    // Gives the window the keyboard focus.
    void focus(WindowId window);
    // Moves the pointer to (x, y) on the screen and clicks `button` there
    // (1 left, 3 right).
    void click(int x, int y, int button);
    // Presses and releases the key of `keysym` (for example 0xff0d Return), holding Shift
    // where the keysym needs it.
    void key(std::uint32_t keysym);
    // Types printable ASCII `text` key by key, holding Shift where a character needs it.
    void type(const std::string& text);

private:
    std::uint32_t atom(const char* name);
    std::string property(WindowId window, std::uint32_t property, std::uint32_t type);
    std::vector<std::uint32_t> atoms(WindowId window, const char* property);
    std::string title(WindowId window);
    // WM_CLASS instance and class.
    std::pair<std::string, std::string> windowClass(WindowId window);
    // Every window below the root, each after its parent.
    std::vector<std::pair<WindowId, WindowId>> tree();
    // The key that gives `keysym`, and whether Shift must be held for it.
    std::pair<std::uint8_t, bool> keyFor(std::uint32_t keysym);
    void press(std::uint8_t keycode);
    void release(std::uint8_t keycode);
    void flush();

    xcb_connection_t* connection_ = nullptr;
    WindowId root_ = 0;
};

} // namespace vantrel::e2e
