// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

// A private X server for tests that need one. Link `vantrel_test_support` and
// include "support/xvfb_server.h" (windows to find on it: "support/test_window.h").
//
//     vantrel::test::XvfbServer x;                 // started and ready
//     setenv("DISPLAY", x.display().c_str(), 1);   // or pass it to a child's environment
//     ...                                          // the server ends with `x`
//
// Each server gets a display number no other XvfbServer (in any process) uses
// at the same time, from a range that servers picking the lowest free number
// do not reach, so tests can run in parallel (ctest -j). Failures throw
// std::runtime_error. No GoogleTest or Qt dependency: usable from both.
namespace vantrel::test {

class ChildProcess;

class XvfbServer {
public:
    // Starts "Xvfb :N -nolisten tcp -noreset -screen 0 <screen>" on a free display and
    // returns once it accepts connections. `screen` is width x height x depth.
    explicit XvfbServer(std::string screen = "1280x1024x24");
    // Stops the window manager, if started, and the server, and waits for both.
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The display name, ":N", for $DISPLAY. It stays the same across stop()
    // and start().
    const std::string& display() const { return display_; }

    // Ends the server (and the window manager); its clients lose their
    // connection. Does nothing when it is not running.
    void stop();
    // Starts a server again on the same display number, after stop().
    void start();
    bool running() const;

    // Runs openbox on this display and returns once it manages windows (it has
    // announced itself through _NET_SUPPORTING_WM_CHECK and set
    // _NET_CLIENT_LIST). It ends with the server.
    void startWindowManager();

private:
    std::string screen_;
    int number_ = -1;
    int reservation_ = -1;
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;

    bool launch();
};

} // namespace vantrel::test
