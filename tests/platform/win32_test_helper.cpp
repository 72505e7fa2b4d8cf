// SPDX-License-Identifier: MIT
// Another program for the Win32 platform tests, started by them:
//
//   win32-test-helper guard NAME    takes the instance guard NAME and prints the
//                                   result ("Owned", "HeldByOther" or
//                                   "Unavailable"); once it owns the guard it
//                                   runs on until it is ended
//   win32-test-helper window CLASS  shows a top-level window of CLASS, prints
//                                   "ready" and keeps it until it is ended

#include "platform/instance_guard.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using vantrel::platform::GuardResult;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

int holdGuard(const std::string& name) {
    const GuardResult result = vantrel::platform::takeInstanceGuard(name);
    say(result == GuardResult::Owned         ? "Owned"
        : result == GuardResult::HeldByOther ? "HeldByOther"
                                             : "Unavailable");
    if (result == GuardResult::Owned) {
        Sleep(INFINITE);
    }
    return 0;
}

int showWindow(const std::string& windowClass) {
    WNDCLASSA registered{};
    registered.lpfnWndProc = DefWindowProcA;
    registered.hInstance = GetModuleHandleA(nullptr);
    registered.lpszClassName = windowClass.c_str();
    if (RegisterClassA(&registered) == 0 ||
        CreateWindowExA(0, windowClass.c_str(), "Unreal Tournament 2004",
                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                        registered.hInstance, nullptr) == nullptr) {
        say("failed");
        return 1;
    }
    say("ready");
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "guard") {
        return holdGuard(argv[2]);
    }
    if (mode == "window") {
        return showWindow(argv[2]);
    }
    std::fprintf(stderr, "usage: win32-test-helper guard NAME | window CLASS\n");
    return 2;
}
