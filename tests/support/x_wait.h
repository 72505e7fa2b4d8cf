// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>

// Waiting on a test X server, shared by the x-test-window program and the
// test support library.
namespace vantrel::test {

// Whole milliseconds until `deadline`, none once it has passed.
inline int millisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until `window`, selected for StructureNotify, is mapped; a window
// manager may map it only after reparenting it into its frame. False when
// the deadline passes or the connection breaks first.
inline bool waitMapped(xcb_connection_t* c, xcb_window_t window,
                       std::chrono::steady_clock::time_point deadline) {
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
            std::free(event);
            if (mapped) {
                return true;
            }
        }
        if (xcb_connection_has_error(c) != 0) {
            return false;
        }
        const int left = millisecondsLeft(deadline);
        if (left == 0) {
            return false;
        }
        if (::poll(&pfd, 1, left) < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace vantrel::test
