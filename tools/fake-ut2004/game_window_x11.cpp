// SPDX-License-Identifier: MIT
// The game's window on an X server, named as Wine names the Windows game's
// window, or SDL the native game's.

#include "game_window.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

// Interns the name, creating the atom if it does not exist yet, and waits for the reply. It gives
// XCB_ATOM_NONE when no reply comes. xcb allocates the reply, which is why it is freed here.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Replaces the whole property. count is in items of format bits, so WM_PROTOCOLS gets one 32-bit
// item while the string properties get one item per byte.
void setProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                 std::uint8_t format, const void* data, std::size_t count) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, format,
                        static_cast<std::uint32_t>(count), data);
}

// A graphics context that draws text in a core X font: a large one where the
// server has it, else "fixed", which every server (Xvfb too) builds in.
xcb_gcontext_t textContext(xcb_connection_t* c, xcb_screen_t* screen, xcb_window_t w) {
    // The same font id is tried with each name, because a failed open leaves the id unbound.
    const xcb_font_t font = xcb_generate_id(c);
    for (const char* name : {"-misc-fixed-bold-r-normal--18-*-*-*-*-*-iso8859-1", "fixed"}) {
        const auto cookie =
            xcb_open_font_checked(c, font, static_cast<std::uint16_t>(std::strlen(name)), name);
        // The checked request waits for the server's answer, so a missing font shows up here
        // instead of as a later error event.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            std::free(error);
            continue;
        }
        const xcb_gcontext_t gc = xcb_generate_id(c);
        // The values follow the mask's bit order: foreground, background, font. The background
        // matches the window's, so the box that image text fills does not show.
        const std::uint32_t values[] = {screen->white_pixel, 0x203040, font};
        xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, values);
        // The GC keeps using the font after the id is closed.
        xcb_close_font(c, font);
        return gc;
    }
    // When neither font opens, the result is XCB_NONE, and drawText then draws nothing.
    return XCB_NONE;
}

void drawText(xcb_connection_t* c, xcb_window_t w, xcb_gcontext_t gc) {
    if (gc == XCB_NONE) {
        return;
    }
    // y is the text baseline, so the first line sits at 40 and each one after it 32 pixels lower.
    std::int16_t y = 40;
    for (const char* line : kGameWindowLines) {
        xcb_image_text_8(c, static_cast<std::uint8_t>(std::strlen(line)), w, gc, 24, y, line);
        y = static_cast<std::int16_t>(y + 32);
    }
    xcb_flush(c);
}

} // namespace

int showGameWindow(int seconds, const std::string& windowClass) {
    // A null display name makes xcb use the DISPLAY environment variable.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "fake-ut2004: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    // The values follow the mask's bit order: background pixel, then event mask. Exposure triggers
    // the redraws and structure-notify reports destruction.
    const std::uint32_t values[] = {0x203040,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // WM_CLASS is the instance name and the class name, each NUL-terminated.
    const std::string wmClass = windowClass + '\0' + windowClass + '\0';
    setProperty(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass.data(), wmClass.size());
    static const char title[] = "Unreal Tournament 2004";
    setProperty(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title, sizeof title - 1);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    // Listing WM_DELETE_WINDOW asks the window manager to send a client message when the user
    // closes the window, instead of cutting the connection.
    setProperty(c, w, protocols, XCB_ATOM_ATOM, 32, &deleteWindow, 1);
    // The GC is made before mapping so the first Expose can draw with it.
    const xcb_gcontext_t text = textContext(c, screen, w);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    bool open = true;
    while (open && !xcb_connection_has_error(c)) {
        // All queued events are drained before the loop blocks in poll.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            // The high bit marks events sent by another client, such as the window manager's close
            // message, and masking it lets those events still match.
            const auto type = e->response_type & 0x7f;
            if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == protocols && m->data.data32[0] == deleteWindow) {
                    open = false;
                }
            } else if (type == XCB_EXPOSE) {
                // A count of 0 marks the last Expose of a series, so the text is drawn once per
                // series.
                if (reinterpret_cast<xcb_expose_event_t*>(e)->count == 0) {
                    drawText(c, w, text);
                }
            } else if (type == XCB_DESTROY_NOTIFY) {
                open = false;
            }
            std::free(e);
        }
        // A wait of -1 blocks until the server sends something. With a time-out, the wait is the
        // milliseconds left, for example 2500, and the loop breaks once that reaches 0.
        int wait = -1;
        if (seconds > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            wait = static_cast<int>(left.count());
        }
        // Once the window has been closed, the loop skips the wait and exits right away.
        if (open) {
            poll(&pfd, 1, wait);
        }
    }
    if (text != XCB_NONE) {
        xcb_free_gc(c, text);
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    xcb_disconnect(c);
    std::printf("closed\n");
    return 0;
}
