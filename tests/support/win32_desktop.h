// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vantrel::test {

// A window station and desktop of the test's own, taken by the process and the
// calling thread while the object lives. Windows can be made there without a
// display (Wine without one has no driver for the user's desktop), and
// FindWindow from this thread sees only the windows made there. Take it before
// the thread has made any window. Failures throw std::runtime_error.
class PrivateDesktop {
public:
    PrivateDesktop();
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // "<station>\<desktop>", as a program started there takes it.
    const std::wstring& name() const { return name_; }

private:
    void* oldStation_ = nullptr;
    void* oldDesktop_ = nullptr;
    void* station_ = nullptr;
    void* desktop_ = nullptr;
    std::wstring name_;
};

} // namespace vantrel::test
