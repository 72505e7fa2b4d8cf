// SPDX-License-Identifier: MIT
#include "platform/user_folders.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantrel::platform {

namespace {

// As many links as the kernel follows in one path before it reports a loop.
constexpr int kMaxLinks = 40;

bool isAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (isAbsolute(home)) {
        return home;
    }
    // Without a usable $HOME, the password database still knows the user.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    int rc;
    while ((rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    return rc == 0 && found != nullptr && isAbsolute(found->pw_dir) ? found->pw_dir : "";
}

// Where the symbolic link `link` points, taken as a path: a relative target
// counts from the link's own folder. Empty when the link cannot be read.
std::string linkTarget(const std::string& link, std::size_t sizeHint) {
    std::vector<char> buffer(sizeHint + 1 > 256 ? sizeHint + 1 : 256);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string target(buffer.data(), static_cast<std::size_t>(n));
            const std::size_t slash = link.rfind('/');
            if (!target.empty() && target[0] != '/' && slash != std::string::npos) {
                target.insert(0, link, 0, slash + 1);
            }
            return target;
        }
        // The link changed under us and grew.
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string userHomeFolder() {
    return withoutTrailingSlashes(homeFolder());
}

std::string userConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolute(config)) {
        return withoutTrailingSlashes(config);
    }
    const std::string home = withoutTrailingSlashes(homeFolder());
    if (home.empty()) {
        return {};
    }
    return (home == "/" ? "" : home) + "/.config";
}

WritePlace inspectWritePlace(const std::string& path) {
    WritePlace place;
    std::string current = path;
    struct stat st;
    for (int links = 0;; ++links) {
        if (::lstat(current.c_str(), &st) != 0) {
            // Nothing there yet: a write would create it.
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            place.exists = true;
            break;
        }
        if (links == kMaxLinks) {
            return place;
        }
        current = linkTarget(current, static_cast<std::size_t>(st.st_size));
        if (current.empty()) {
            return place;
        }
    }
    place.target = current;
    if (place.exists) {
        place.regularFile = S_ISREG(st.st_mode);
        // The owner's write bit is the read-only state; access() adds what
        // the bits do not show (ownership, read-only mounts, ACLs). The
        // administrator is subject to the first as well, as on Windows.
        place.readOnly = place.regularFile &&
                         ((st.st_mode & S_IWUSR) == 0 || ::access(current.c_str(), W_OK) != 0);
    }
    place.folderWritable = ::access(folderOf(current).c_str(), W_OK | X_OK) == 0;
    return place;
}

bool createFolders(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Each folder on the way is made if it is missing; whether that worked
    // shows in the end.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace vantrel::platform
