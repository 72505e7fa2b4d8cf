// SPDX-License-Identifier: MIT
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>

// What the file system keeps about a file beyond its content, as the platform
// gives it.
namespace vantrel::test {

// What tells one file from another whatever its names: a file rewritten under
// the same name has another identity. Both zero when the file cannot be found.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileId&) const = default;
};

FileId fileId(const std::filesystem::path& file);

// A file's last-write time in nanoseconds since 1970-01-01 00:00 UTC; 0 when
// it cannot be read.
std::int64_t modifiedTime(const std::filesystem::path& file);

// Sets it; throws std::runtime_error when that fails. Windows keeps the time in
// steps of 100 ns.
void setModifiedTime(const std::filesystem::path& file, std::int64_t nanoseconds);

} // namespace vantrel::test
