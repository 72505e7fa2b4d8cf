#include "platform/file_system.h"

#include "platform/text_win32.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <new>

namespace vantrel::platform {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Closing reports whether the last buffered writes made it.
    bool close() {
        if (!valid()) {
            return false;
        }
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != FALSE;
    }

private:
    HANDLE handle_;
};

// The folder part of `path`, with its separator, as GetTempFileNameW takes it;
// "." for a bare name.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? L"." : path.substr(0, separator + 1);
}

// Largest piece handed to one ReadFile or WriteFile call.
constexpr std::size_t kChunk = 1u << 30;

bool writeAll(HANDLE file, std::span<const std::uint8_t> content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD piece = static_cast<DWORD>(std::min(content.size() - done, kChunk));
        DWORD written = 0;
        if (!WriteFile(file, content.data() + done, piece, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// A new file beside `path` holding `content`, flushed and closed; its name, or
// the empty text on failure, when nothing of it remains.
std::wstring writeTemporary(const std::wstring& path, std::span<const std::uint8_t> content) {
    wchar_t temp[MAX_PATH];
    if (path.empty() || GetTempFileNameW(folderOf(path).c_str(), L"vtl", 0, temp) == 0) {
        return {};
    }
    Handle file(CreateFileW(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    const bool ok = file.valid() && writeAll(file.get(), content) && FlushFileBuffers(file.get()) &&
                    file.close();
    if (!ok) {
        file.close();
        DeleteFileW(temp);
        return {};
    }
    return temp;
}

// Letter case is folded for ASCII only, so the result does not depend on the
// user's locale.
char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithFolded(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                      [](char x, char y) { return foldCase(x) == foldCase(y); });
}

bool fileId(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle file(CreateFileW(toWide(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

DWORD attributesOf(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(toWide(path).c_str());
}

} // namespace

std::string resolveBelow(const std::string& folder, std::string_view tail) {
    // The file system itself ignores letter case.
    return folder + std::string(tail);
}

bool fileExists(const std::string& path) {
    // Not FindFirstFileW: it would take "*" and "?" in the name as a pattern.
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool directoryExists(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool listMatching(const std::string& directory, std::string_view suffix,
                  std::vector<std::string>& names) {
    names.clear();
    // Every entry is listed and the suffix checked here: a pattern such as
    // "*.bmp" also matches the short 8.3 name of "a.bmpx" or "b.bmp_old".
    const std::wstring pattern = toWide(directory + "\\*");
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // An existing folder without entries is an empty list, not an error.
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    do {
        std::string name = fromWide(data.cFileName);
        if (endsWithFolded(name, suffix)) {
            names.push_back(std::move(name));
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& content) {
    // Others may read but not write while the file is read. A directory
    // cannot be opened this way.
    Handle file(CreateFileW(toWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file.valid() || !GetFileSizeEx(file.get(), &size)) {
        content.clear();
        return false;
    }
    try {
        // The old content is not cleared first: a buffer reused for files of
        // one size is then not zero-filled again before every read.
        content.resize(static_cast<std::size_t>(size.QuadPart));
    } catch (const std::bad_alloc&) {
        content.clear();
        return false;
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD piece = static_cast<DWORD>(std::min(content.size() - done, kChunk));
        DWORD read = 0;
        if (!ReadFile(file.get(), content.data() + done, piece, &read, nullptr) || read == 0) {
            content.clear();
            return false;
        }
        done += read;
    }
    return true;
}

WriteResult writeNewFile(const std::string& path, std::span<const std::uint8_t> content) {
    const std::wstring target = toWide(path);
    const std::wstring temp = writeTemporary(target, content);
    if (temp.empty()) {
        return WriteResult::Failed;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target.
    if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return WriteResult::Written;
    }
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? WriteResult::Exists
                                                                       : WriteResult::Failed;
}

bool replaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    const std::wstring target = toWide(path);
    // Windows refuses to replace a read-only file, which Wine would replace;
    // asked here, a read-only file stays on both.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    const std::wstring temp = writeTemporary(target, content);
    if (temp.empty()) {
        return false;
    }
    if (MoveFileExW(temp.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temp.c_str());
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION infoA;
    BY_HANDLE_FILE_INFORMATION infoB;
    return fileId(a, infoA) && fileId(b, infoB) &&
           infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
           infoA.nFileIndexHigh == infoB.nFileIndexHigh &&
           infoA.nFileIndexLow == infoB.nFileIndexLow;
}

bool deleteFile(const std::string& path) {
    // DeleteFileW itself refuses a read-only file.
    return !path.empty() && DeleteFileW(toWide(path).c_str()) != FALSE;
}

} // namespace vantrel::platform
