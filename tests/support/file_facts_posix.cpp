// SPDX-License-Identifier: MIT
#include "support/file_facts.h"

#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>

namespace vantrel::test {

// stat follows symbolic links, so a link gives the identity of its target.
FileId fileId(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::int64_t modifiedTime(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return 0;
    }
    // For example, tv_sec 1 and tv_nsec 500000000 give 1'500'000'000.
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
           status.st_mtim.tv_nsec;
}

void setModifiedTime(const std::filesystem::path& file, std::int64_t nanoseconds) {
    // UTIME_OMIT leaves the access time alone. The flag 0 makes the call follow links.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(nanoseconds / 1'000'000'000),
                                static_cast<long>(nanoseconds % 1'000'000'000)}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) {
        throw std::runtime_error("cannot set the time of " + file.string());
    }
}

} // namespace vantrel::test
