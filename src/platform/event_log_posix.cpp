// SPDX-License-Identifier: MIT
#include "platform/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vantrel::platform {

namespace {

// Writes all of `text`, through interruptions and short writes.
bool writeAll(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(descriptor, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool appendToLogFile(const std::string& path, std::string_view line, std::uint64_t limit) {
    const std::string text = std::string(line) + '\n';
    struct stat facts {};
    if (::stat(path.c_str(), &facts) == 0 && facts.st_size > 0 &&
        static_cast<std::uint64_t>(facts.st_size) + text.size() > limit) {
        // Should the rename fail, the line still goes into the file it has.
        std::rename(path.c_str(), (path + ".1").c_str());
    }
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) {
        return false;
    }
    const bool written = writeAll(file, text);
    return ::close(file) == 0 && written;
}

void logEvent(const std::string&, std::string_view event) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // In one write, so that lines from two threads never mix.
    writeAll(STDERR_FILENO, logLine(local, event) + '\n');
}

} // namespace vantrel::platform
