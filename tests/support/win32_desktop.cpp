// SPDX-License-Identifier: MIT
#include "support/win32_desktop.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace vantrel::test {

PrivateDesktop::PrivateDesktop() {
    const std::wstring station = L"vantrel-test-" + std::to_wstring(GetCurrentProcessId());
    oldStation_ = GetProcessWindowStation();
    oldDesktop_ = GetThreadDesktop(GetCurrentThreadId());
    // Not visible: no display, and nothing reaches the user's screen.
    HWINSTA newStation = CreateWindowStationW(station.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    if (newStation == nullptr || !SetProcessWindowStation(newStation)) {
        if (newStation != nullptr) {
            CloseWindowStation(newStation);
        }
        throw std::runtime_error("cannot make a window station");
    }
    station_ = newStation;
    HDESK newDesktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (newDesktop == nullptr || !SetThreadDesktop(newDesktop)) {
        if (newDesktop != nullptr) {
            CloseDesktop(newDesktop);
        }
        SetProcessWindowStation(static_cast<HWINSTA>(oldStation_));
        CloseWindowStation(newStation);
        throw std::runtime_error("cannot make a desktop");
    }
    desktop_ = newDesktop;
    name_ = station + L"\\Default";
}

PrivateDesktop::~PrivateDesktop() {
    // Going back fails while the thread still has windows here; the system
    // then frees both with the process.
    if (SetThreadDesktop(static_cast<HDESK>(oldDesktop_))) {
        CloseDesktop(static_cast<HDESK>(desktop_));
    }
    if (SetProcessWindowStation(static_cast<HWINSTA>(oldStation_))) {
        CloseWindowStation(static_cast<HWINSTA>(station_));
    }
}

} // namespace vantrel::test
