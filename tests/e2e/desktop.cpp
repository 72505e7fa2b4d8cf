// SPDX-License-Identifier: MIT
#include "e2e/desktop.h"

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace vantrel::e2e {

namespace {

// xcb reply structs are allocated by the library and must be released with free(). This holder
// does that when it leaves scope, and stays null when the request failed.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

constexpr std::uint32_t kKeysymShift = 0xffe1; // Shift_L

// Time for the server and the programs to take in one step of input, as a hand would.
void settle() {
    // Runs after every flush, so typing one unshifted character (press and release) costs about
    // 100 ms, and a shifted one about 200 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace

Desktop::Desktop(const std::string& display) {
    // xcb_connect returns a connection object even when it fails, so the error is checked and the
    // object disconnected before throwing.
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        throw std::runtime_error("cannot connect to X display " + display);
    }
    // Only the first screen's root is used. Every window search and every pointer position is
    // relative to it.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // Asks the server for XTEST version 2.2. A null reply means the extension is absent, and the
    // constructor refuses to go on without it.
    auto version = owned(
        xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr));
    if (!version) {
        xcb_disconnect(connection_);
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

Desktop::~Desktop() {
    xcb_disconnect(connection_);
}

std::uint32_t Desktop::atom(const char* name) {
    // only_if_exists is 0, so an unknown name is interned rather than failing. XCB_ATOM_NONE comes
    // back only when the request itself fails.
    auto reply = owned(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<std::uint32_t>(XCB_ATOM_NONE);
}

std::string Desktop::property(WindowId window, std::uint32_t property, std::uint32_t type) {
    // Reads from offset 0 at most 1024 32-bit units, that is 4096 bytes, and cuts off anything
    // longer. A gone window, a missing property or a type mismatch all end in an empty string.
    auto reply = owned(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int bytes = xcb_get_property_value_length(reply.get());
    return std::string(data, data + bytes);
}

std::string Desktop::title(WindowId window) {
    std::string name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    // _NET_WM_NAME being absent or empty falls back to WM_NAME, accepted in any type.
    if (name.empty()) {
        name = property(window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    }
    return name;
}

std::pair<std::string, std::string> Desktop::windowClass(WindowId window) {
    // WM_CLASS holds two NUL-terminated strings, instance first: "vantrel\0Vantrel\0" gives
    // {"vantrel", "Vantrel"}. A value with no NUL is taken whole as the instance, with an empty
    // class.
    const std::string value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const std::size_t end = value.find('\0');
    if (end == std::string::npos) {
        return {value, {}};
    }
    std::string windowClass = value.substr(end + 1);
    windowClass = windowClass.substr(0, windowClass.find('\0'));
    return {value.substr(0, end), windowClass};
}

std::vector<std::pair<WindowId, WindowId>> Desktop::tree() {
    std::vector<std::pair<WindowId, WindowId>> windows;
    // Breadth-first from the root, so every (child, parent) pair comes after its parent's own
    // pair. A window that vanishes before its query is skipped together with its subtree.
    std::vector<WindowId> level{root_};
    while (!level.empty()) {
        std::vector<WindowId> next;
        for (const WindowId parent : level) {
            auto reply = owned(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, parent), nullptr));
            if (!reply) {
                continue; // gone meanwhile
            }
            const xcb_window_t* children = xcb_query_tree_children(reply.get());
            for (int i = 0; i < xcb_query_tree_children_length(reply.get()); ++i) {
                windows.emplace_back(children[i], parent);
                next.push_back(children[i]);
            }
        }
        level = std::move(next);
    }
    return windows;
}

std::vector<std::uint32_t> Desktop::atoms(WindowId window, const char* name) {
    const std::string value = property(window, atom(name), XCB_ATOM_ATOM);
    // Atoms arrive as 4-byte numbers in host order. Trailing bytes that do not make a whole atom
    // are dropped, for example 10 bytes give 2 atoms.
    std::vector<std::uint32_t> list(value.size() / 4);
    std::memcpy(list.data(), value.data(), list.size() * 4);
    return list;
}

bool Desktop::listedInTaskbars(WindowId window) {
    const auto types = atoms(window, "_NET_WM_WINDOW_TYPE");
    // A window with no type counts as normal. Only the first listed type, the preferred one, is
    // compared.
    if (!types.empty() && types.front() != atom("_NET_WM_WINDOW_TYPE_NORMAL")) {
        return false;
    }
    for (const std::uint32_t state : atoms(window, "_NET_WM_STATE")) {
        if (state == atom("_NET_WM_STATE_SKIP_TASKBAR")) {
            return false;
        }
    }
    // Any WM_TRANSIENT_FOR value marks the window as standing for another, so it is left out.
    return property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).empty();
}

bool Desktop::selectionOwned(const char* name) {
    auto reply = owned(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom(name)), nullptr));
    return reply && reply->owner != XCB_NONE;
}

bool Desktop::viewable(WindowId window) {
    auto reply = owned(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::vector<WindowId> Desktop::windowsTitled(const std::string& wanted) {
    std::vector<WindowId> found;
    for (const auto& [window, parent] : tree()) {
        // All three tests must pass: title, viewable and Normal WM_STATE. This leaves out both
        // unmapped windows and the frames a window manager wraps around clients.
        if (title(window) == wanted && viewable(window) && wmState(window) == WmState::Normal) {
            found.push_back(window);
        }
    }
    return found;
}

std::vector<WindowId> Desktop::windowsOfInstance(const std::string& instance,
                                                 const std::string& ancestorClass) {
    const auto windows = tree();
    // Child-to-parent map, used to climb from any listed window up to the root.
    std::unordered_map<WindowId, WindowId> parents(windows.begin(), windows.end());
    std::vector<WindowId> found;
    for (const auto& [window, parent] : windows) {
        if (windowClass(window).first != instance) {
            continue;
        }
        bool below = ancestorClass.empty();
        // Climbs from the direct parent up to the first window whose class matches, and never
        // tests the root itself. Every window on the way is a child in the tree, so parents[up]
        // always finds it.
        for (WindowId up = parent; !below && up != root_; up = parents[up]) {
            below = windowClass(up).second == ancestorClass;
        }
        if (below) {
            found.push_back(window);
        }
    }
    return found;
}

std::vector<WindowId> Desktop::popupsOf(const std::string& instance) {
    std::vector<WindowId> found;
    for (const auto& [window, parent] : tree()) {
        // Only direct children of the root count: override-redirect pop-ups are not reparented
        // into frames.
        if (parent != root_ || windowClass(window).first != instance) {
            continue;
        }
        auto reply = owned(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        if (reply && reply->override_redirect && reply->map_state == XCB_MAP_STATE_VIEWABLE) {
            found.push_back(window);
        }
    }
    return found;
}

WmState Desktop::wmState(WindowId window) {
    const std::uint32_t wmStateAtom = atom("WM_STATE");
    const std::string value = property(window, wmStateAtom, wmStateAtom);
    // A missing or short WM_STATE property gives None, and so does a state number other than 0, 1
    // or 3.
    if (value.size() < 4) {
        return WmState::None;
    }
    std::uint32_t state = 0;
    std::memcpy(&state, value.data(), sizeof state);
    switch (state) {
    case 0:
        return WmState::Withdrawn;
    case 1:
        return WmState::Normal;
    case 3:
        return WmState::Iconic;
    default:
        return WmState::None;
    }
}

std::optional<Rect> Desktop::geometry(WindowId window) {
    auto size =
        owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // Translates the window's own (0, 0) into root coordinates, so a reparented window gets its
    // place on the screen, not its offset inside its frame.
    auto place = owned(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!size || !place) {
        return std::nullopt;
    }
    return Rect{place->dst_x, place->dst_y, size->width, size->height};
}

std::optional<Rect> Desktop::frameGeometry(WindowId window) {
    auto place = geometry(window);
    // left, right, top, bottom
    const std::string extents = property(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (!place || extents.size() != 4 * sizeof(std::uint32_t)) {
        return std::nullopt;
    }
    std::uint32_t frame[4];
    std::memcpy(frame, extents.data(), sizeof frame);
    const auto side = [&frame](int i) { return static_cast<int>(frame[i]); };
    // Window at (100, 130), 400x300, with extents left 2, right 2, top 28, bottom 2 gives a frame
    // at (98, 102) of 404x330.
    return Rect{place->x - side(0), place->y - side(2), place->width + side(0) + side(1),
                place->height + side(2) + side(3)};
}

void Desktop::close(WindowId window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask delivers the message to the client that created the window, which reads
    // it as a WM_DELETE_WINDOW request.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    flush();
}

void Desktop::focus(WindowId window) {
    // With PointerRoot as the revert mode, focus returns to pointer-root if this window
    // disappears.
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    flush();
}

void Desktop::click(int x, int y, int button) {
    // The pointer moves to absolute root coordinates, cut to 16 bits. The press and release that
    // follow carry no position, so they land where the pointer now is.
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    flush();
    const auto detail = static_cast<std::uint8_t>(button);
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flush();
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                        0);
    flush();
}

std::pair<std::uint8_t, bool> Desktop::keyFor(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycodes run from min to max inclusive. With the common range 8..255 that is 248 keys, which
    // fits the 8-bit count.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto mapping = owned(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    if (!mapping) {
        throw std::runtime_error("cannot read the keyboard mapping");
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // The first two columns of a key are its symbols without and with Shift.
    for (int column = 0; column < std::min(perCode, 2); ++column) {
        for (int code = 0; code < count; ++code) {
            // The table holds perCode keysyms per keycode, so column c of keycode min_keycode +
            // code sits at code * perCode + c.
            if (syms[code * perCode + column] == keysym) {
                return {static_cast<std::uint8_t>(setup->min_keycode + code), column == 1};
            }
        }
    }
    throw std::runtime_error("no key for keysym " + std::to_string(keysym));
}

void Desktop::press(std::uint8_t keycode) {
    xcb_test_fake_input(connection_, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flush();
}

void Desktop::release(std::uint8_t keycode) {
    xcb_test_fake_input(connection_, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    flush();
}

void Desktop::key(std::uint32_t keysym) {
    // Shift goes down before the key and up after it, so the program sees the shifted symbol.
    // Shift_L itself must appear in some key's first two columns, or keyFor throws.
    const auto [keycode, shifted] = keyFor(keysym);
    std::uint8_t shift = 0;
    if (shifted) {
        shift = keyFor(kKeysymShift).first;
        press(shift);
    }
    press(keycode);
    release(keycode);
    if (shifted) {
        release(shift);
    }
}

void Desktop::type(const std::string& text) {
    for (const char c : text) {
        // Rejects control characters, DEL, and bytes above 0x7e, which are negative where char is
        // signed. Characters typed before the bad one stay typed.
        if (c < 0x20 || c > 0x7e) {
            throw std::invalid_argument("cannot type character " + std::to_string(c));
        }
        // The keysyms of printable ASCII are the characters' own codes.
        key(static_cast<std::uint32_t>(c));
    }
}

void Desktop::flush() {
    // A round trip: once it is answered, the server has handled every request before it.
    owned(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // Pausing after the round trip also gives the receiving program time to act on the input,
    // since the server's acknowledgement says nothing about that.
    settle();
}

} // namespace vantrel::e2e
