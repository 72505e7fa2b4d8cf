#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>

namespace vantrel::test {

// What tells one file from another whatever its names: a file rewritten under
// the same name has another identity. Both zero when the file cannot be found.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    auto operator<=>(const FileId&) const = default;
};

FileId fileId(const std::filesystem::path& file);

} // namespace vantrel::test
