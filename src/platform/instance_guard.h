// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace vantrel::platform {

enum class GuardResult {
    Owned,       // this process now holds the guard until it ends
    HeldByOther, // another living instance holds it
    Unavailable, // the guard could not be set up; start-up goes on unguarded
};

// The name of the guard that keeps Vantrel to one instance per user session:
// the named mutex on Windows, the lock file's name on Linux.
inline constexpr char kInstanceGuardName[] = "Vantrelmux";

// Takes the named single-instance guard without waiting. Once owned it is never
// given up: the system frees it when the process ends, however it ends.
GuardResult takeInstanceGuard(const std::string& name);

} // namespace vantrel::platform
