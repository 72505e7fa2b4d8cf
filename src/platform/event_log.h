// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The program's log: one line for each run, failure and skipped file, never one for
// each tick of the watch.
namespace vantrel::platform {

// How large the log file may grow before it is started anew; the one before is kept.
inline constexpr std::uint64_t kLogFileLimit = 256 * 1024;

// The line the log keeps for `event` at `localTime`: the time in ISO 8601 to the
// second, the program's name and the event, with any line break in it made a space.
// For example "2024-05-01T14:03:07 vantrel: 12 screenshots converted".
std::string logLine(const std::tm& localTime, std::string_view event);

// Adds `line` and a line break to the end of the file at `path` (UTF-8), making the
// file if need be. When the file would grow past `limit` bytes, it is first renamed to
// `path` + ".1", in place of an older one, and a new file begun; a line longer than the
// limit still goes into a file of its own. False when nothing could be written.
bool appendToLogFile(const std::string& path, std::string_view line,
                     std::uint64_t limit = kLogFileLimit);

// Logs `event` at the time of the call. On Linux it goes to standard error, which the
// journal keeps for a program the desktop started; `logFile` is not used there. On
// Windows it is added to `logFile` (vantrel.log beside the settings file). A log that
// cannot be written is passed over.
void logEvent(const std::string& logFile, std::string_view event);

} // namespace vantrel::platform
