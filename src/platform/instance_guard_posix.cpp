// SPDX-License-Identifier: MIT
#include "platform/instance_guard.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

int openFolder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder that holds the guard file, opened, or -1. The session's runtime
// folder is private to the user; without one, a folder of the user's own under
// the temporary directory takes its place. That folder is checked, since
// anyone may have created the name first in a shared /tmp, and nobody else
// may be able to remove the guard file from it.
int openGuardFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const int fd = openFolder(runtime);
        if (fd >= 0) {
            return fd;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    const std::string folder = base + "/vantrel-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    const int fd = openFolder(folder);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || (st.st_mode & 022) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

GuardResult takeInstanceGuard(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return GuardResult::Unavailable;
    }
    const int folder = openGuardFolder();
    if (folder < 0) {
        return GuardResult::Unavailable;
    }
    // Close-on-exec: a program we start must not keep the guard alive after
    // this process has ended.
    const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    if (fd < 0) {
        return GuardResult::Unavailable;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? GuardResult::HeldByOther : GuardResult::Unavailable;
    }
    // The descriptor stays open on purpose: the lock lasts as long as it does,
    // and the kernel drops both when the process ends, however it ends.
    return GuardResult::Owned;
}

} // namespace vantrel::platform
