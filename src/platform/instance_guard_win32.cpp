// SPDX-License-Identifier: MIT
#include "platform/instance_guard.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vantrel::platform {

GuardResult takeInstanceGuard(const std::string& name) {
    // Not created as owned: ownership comes from the wait, which also takes
    // over a mutex abandoned by an instance that ended without releasing it.
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return GuardResult::Unavailable;
    }
    switch (WaitForSingleObject(mutex, 0)) {
    case WAIT_OBJECT_0:
    case WAIT_ABANDONED:
        // The handle is never closed: the system releases the mutex with the
        // process.
        return GuardResult::Owned;
    case WAIT_TIMEOUT:
        CloseHandle(mutex);
        return GuardResult::HeldByOther;
    default:
        CloseHandle(mutex);
        return GuardResult::Unavailable;
    }
}

} // namespace vantrel::platform
