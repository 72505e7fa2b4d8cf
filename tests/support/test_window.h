// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

// A window of a chosen WM_CLASS on a test X server, shown by the x-test-window
// program, as a game window or any other application's window:
//
//     vantrel::test::XvfbServer x;
//     vantrel::test::TestWindow game(x.display(), "ut2004.exe", "ut2004.exe");
//     ...                       // the window exists (and is mapped) here
//     game.close();             // or let it go out of scope: the window is gone
//
// Failures throw std::runtime_error.
namespace vantrel::test {

class ChildProcess;

struct TestWindowOptions {
    // Put the window inside a parent window that has no WM_CLASS, as a
    // reparenting window manager's frame holds a client.
    bool framed = false;
    // With `framed`: give the parent this WM_CLASS (instance and class) instead.
    std::string frameClass;
    // False: create the window but never map it.
    bool mapped = true;
    // The window's title (WM_NAME); none when empty.
    std::string title;
};

class TestWindow {
public:
    // Returns once the window is mapped (or, unmapped, created).
    TestWindow(const std::string& display, const std::string& instance,
               const std::string& windowClass, const TestWindowOptions& options = {});
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Destroys the window; once this returns the server no longer has it.
    void close();

private:
    std::unique_ptr<ChildProcess> program_;
};

// Where the x-test-window program is, for tests that start it themselves:
//   x-test-window [--frame] [--frame-class NAME] [--unmapped] [--title TEXT]
//                 [--timeout SECONDS] INSTANCE CLASS
// It shows the window on $DISPLAY, prints "ready" and keeps it until its
// standard input closes or the time-out (default 120 s) passes.
std::string xTestWindowPath();

} // namespace vantrel::test
