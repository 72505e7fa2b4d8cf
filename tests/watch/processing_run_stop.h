// SPDX-License-Identifier: MIT
#pragma once

// How processing-run ends or holds itself at a write step, the platform's way.
namespace vantrel::watch::test {

// The exit status of a run ended at a write step, where the platform has no
// signal to tell it by.
inline constexpr int kEndedExitCode = 137;

// Ends the process at once, as a crash would: nothing of its own runs any more.
[[noreturn]] void endAbruptly();

// Holds the process where it is, alive with everything it has open, until the
// test lets it go on.
void holdUntilReleased();

} // namespace vantrel::watch::test
