// SPDX-License-Identifier: MIT
#include "platform/paths.h"

namespace vantrel::platform {

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        return ".";
    }
    // A root keeps its separator: "\" and "C:\".
    const bool root = separator == 0 || (separator == 2 && path[1] == ':');
    return path.substr(0, root ? separator + 1 : separator);
}

std::string folderPrefixOf(const std::string& path) {
    // "C:vantrel.exe" names a file in drive C's current folder.
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

} // namespace vantrel::platform
