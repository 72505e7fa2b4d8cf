// SPDX-License-Identifier: MIT
// x-test-window: shows a window with a given WM_CLASS on $DISPLAY for tests.
//
//   x-test-window [--frame] [--frame-class NAME] [--unmapped] [--title TEXT]
//                 [--timeout SECONDS] INSTANCE CLASS
//
// Prints "ready" once the window is mapped (or created, with --unmapped) and
// keeps it until standard input closes or the time-out passes. The window is
// destroyed, and the server has confirmed it, before the program ends.

#include "support/x_wait.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::test::millisecondsLeft;
using vantrel::test::waitMapped;

// Each field's default is what applies when its option is not given.
struct Arguments {
    bool framed = false;
    std::string frameClass;
    bool mapped = true;
    std::string title;
    int timeoutSeconds = 120;
    std::string instance;
    std::string windowClass;
};

[[noreturn]] void usage() {
    std::fputs("usage: x-test-window [--frame] [--frame-class NAME] [--unmapped] [--title TEXT]\n"
               "                     [--timeout SECONDS] INSTANCE CLASS\n",
               stderr);
    std::exit(2);
}

Arguments parse(int argc, char** argv) {
    Arguments args;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but is last on the line falls through to the "--" branch
        // and ends in usage().
        const bool hasValue = i + 1 < argc;
        // "--" ends the options, so INSTANCE may itself begin with "--".
        if (arg == "--") {
            ++i;
            break;
        } else if (arg == "--frame") {
            args.framed = true;
        } else if (arg == "--frame-class" && hasValue) {
            args.frameClass = argv[++i];
        } else if (arg == "--unmapped") {
            args.mapped = false;
        } else if (arg == "--title" && hasValue) {
            args.title = argv[++i];
        } else if (arg == "--timeout" && hasValue) {
            // A value atoi cannot read gives 0, which makes the deadline the start time.
            args.timeoutSeconds = std::atoi(argv[++i]);
        } else if (arg.starts_with("--")) {
            usage();
        } else {
            // The first word that is not an option ends the options, and exactly two words must
            // follow it.
            break;
        }
    }
    if (argc - i != 2) {
        usage();
    }
    args.instance = argv[i];
    args.windowClass = argv[i + 1];
    return args;
}

void setClass(xcb_connection_t* c, xcb_window_t window, const std::string& instance,
              const std::string& windowClass) {
    // "instance\0class\0", as ICCCM lays WM_CLASS out.
    std::string value = instance;
    value.push_back('\0');
    value += windowClass;
    value.push_back('\0');
    // The length counts both NULs: instance "a" with class "b" gives 4 bytes.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(value.size()), value.data());
}

void roundTrip(xcb_connection_t* c) {
    // A request that has a reply makes the client wait until the server has handled every earlier
    // request. The reply itself is not used.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Waits until standard input closes, the connection breaks or time runs out.
void waitForEnd(xcb_connection_t* c, Clock::time_point deadline) {
    // The X connection is watched too, because unread events would keep poll returning at once,
    // and a broken connection must end the wait.
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0) {
            return;
        }
        const int ready = ::poll(fds, 2, left);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[0].revents != 0) {
            char buffer[256];
            // What arrives on standard input is thrown away; only end of file or a real error ends
            // the wait.
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                return;
            }
        }
        if (fds[1].revents != 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                std::free(event);
            }
            if (xcb_connection_has_error(c) != 0) {
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const Arguments args = parse(argc, argv);
    const auto deadline = Clock::now() + std::chrono::seconds(args.timeoutSeconds);

    int screenNumber = 0;
    // A null display name makes xcb use $DISPLAY and set screenNumber from it.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        std::fputs("x-test-window: cannot connect to the X server\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;

    // Only the top-level window selects StructureNotify, so waitMapped sees the MapNotify for top.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    const xcb_window_t top = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, top, screen->root, 10, 10, 320, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    // WM_CLASS goes on `window`. With --frame this is the child, and the parent gets a WM_CLASS
    // only from --frame-class, used as both its instance and its class.
    xcb_window_t window = top;
    if (args.framed) {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, top, 0, 0, 320, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        if (!args.frameClass.empty()) {
            setClass(c, top, args.frameClass, args.frameClass);
        }
        // The child is mapped now but is only viewable once its parent is mapped.
        xcb_map_window(c, window);
    }
    setClass(c, window, args.instance, args.windowClass);
    if (!args.title.empty()) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(args.title.size()), args.title.data());
    }
    if (args.mapped) {
        xcb_map_window(c, top);
        // The map request must reach the server before waiting, and a window manager may map the
        // window only after reparenting it.
        xcb_flush(c);
        if (!waitMapped(c, top, deadline)) {
            std::fputs("x-test-window: the window was not mapped\n", stderr);
            xcb_disconnect(c);
            return 1;
        }
    } else {
        // Without a map to wait for, a round trip makes sure the window exists before "ready" is
        // printed.
        roundTrip(c);
    }
    std::puts("ready");
    // Standard output to a pipe is fully buffered, so "ready" must be flushed for the reader
    // waiting on it.
    std::fflush(stdout);

    waitForEnd(c, deadline);

    // Destroying the top window also destroys any framed child, and the round trip confirms this
    // before the program disconnects.
    xcb_destroy_window(c, top);
    roundTrip(c);
    xcb_disconnect(c);
    return 0;
}
