/*
 * Gives a file's identity from stat's device and inode numbers, following links; a failed stat
 * gives zeros.
 */
#include "support/file_id.h"

#include <sys/stat.h>

namespace vantrel::test {

FileId fileId(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace vantrel::test
