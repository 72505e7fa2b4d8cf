// SPDX-License-Identifier: MIT
#include "processing_run_stop.h"

#include <csignal>
#include <cstdlib>

namespace vantrel::watch::test {

void endAbruptly() {
    std::raise(SIGKILL);
    std::abort();
}

// Stopped until the test sends SIGCONT.
void holdUntilReleased() {
    std::raise(SIGSTOP);
}

} // namespace vantrel::watch::test
