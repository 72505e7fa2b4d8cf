// SPDX-License-Identifier: MIT
#include "platform/paths.h"

namespace vantrel::platform {

// Only "/" separates here: "a/b/c" gives "a/b", "/etc" gives "/", "name" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string folderPrefixOf(const std::string& path) {
    // The slash stays in the prefix: "a/b" gives "a/", a bare name gives empty.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace vantrel::platform
