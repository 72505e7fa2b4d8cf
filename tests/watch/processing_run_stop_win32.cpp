// SPDX-License-Identifier: MIT
#include "processing_run_stop.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>

namespace vantrel::watch::test {

void endAbruptly() {
    TerminateProcess(GetCurrentProcess(), kEndedExitCode);
    ExitProcess(kEndedExitCode);
}

// Windows has no signal that stops a process: the run says "held" and waits
// for a line (or the end) of its standard input.
void holdUntilReleased() {
    std::puts("held");
    std::fflush(stdout);
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char c = 0;
    DWORD read = 0;
    while (ReadFile(input, &c, 1, &read, nullptr) && read == 1 && c != '\n') {
    }
}

} // namespace vantrel::watch::test
