// SPDX-License-Identifier: MIT
#include "support/file_facts.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace vantrel::test {

namespace {

// 100 ns steps from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kUnixEpoch = 116'444'736'000'000'000;

// Backup semantics lets folders open too. The share flags let others keep reading, writing or
// deleting the file meanwhile, and access 0 asks for metadata only.
HANDLE open(const std::filesystem::path& file, DWORD access) {
    return CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

FileId fileId(const std::filesystem::path& file) {
    const HANDLE handle = open(file, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info) != FALSE;
    CloseHandle(handle);
    if (!known) {
        return {};
    }
    // The file index comes in two 32-bit halves and is joined into one 64-bit number.
    return {info.dwVolumeSerialNumber,
            static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

std::int64_t modifiedTime(const std::filesystem::path& file) {
    const HANDLE handle = open(file, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        return 0;
    }
    FILETIME written;
    const bool known = GetFileTime(handle, nullptr, nullptr, &written) != FALSE;
    CloseHandle(handle);
    if (!known) {
        return 0;
    }
    const std::int64_t ticks = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(written.dwHighDateTime) << 32 | written.dwLowDateTime);
    // For example, ticks equal to kUnixEpoch + 10 give 1000 ns.
    return (ticks - kUnixEpoch) * 100;
}

void setModifiedTime(const std::filesystem::path& file, std::int64_t nanoseconds) {
    // The division truncates, so 150 ns becomes one tick and reads back as 100.
    const std::uint64_t ticks = static_cast<std::uint64_t>(nanoseconds / 100 + kUnixEpoch);
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const HANDLE handle = open(file, FILE_WRITE_ATTRIBUTES);
    // SetFileTime is called only with a valid handle. The handle is closed before any throw.
    const bool set =
        handle != INVALID_HANDLE_VALUE && SetFileTime(handle, nullptr, nullptr, &written);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
    }
    if (!set) {
        throw std::runtime_error("cannot set the time of " + file.string());
    }
}

} // namespace vantrel::test
