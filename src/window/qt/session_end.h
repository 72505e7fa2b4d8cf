// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QObject;

namespace vantrel::window::qt {

// Runs `handler` on the user-interface thread when the system asks the program to end
// (on POSIX systems SIGTERM, SIGINT or SIGHUP, as at the end of a desktop session; on
// Windows the session's end), for as long as `context` lives.
void onSessionEnd(QObject* context, std::function<void()> handler);

} // namespace vantrel::window::qt
