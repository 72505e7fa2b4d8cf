// SPDX-License-Identifier: MIT
#include "platform/file_system.h"

#include "platform/handle_win32.h"
#include "platform/text_win32.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <utility>

namespace vantrel::platform {

namespace {

thread_local int lastError = 0;

// Notes why an operation fails, before any clean-up can change the last error.
bool failed(int code = static_cast<int>(GetLastError())) {
    lastError = code;
    return false;
}

// A file that cannot be opened for reading: a folder, which CreateFileW
// refuses with "access denied", is named for what it is.
bool openFailed(const std::wstring& path) {
    const int error = static_cast<int>(GetLastError());
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return failed(attributes != INVALID_FILE_ATTRIBUTES &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                      ? kNotARegularFile
                      : error);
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

// Opened to read what the file system keeps about it, whatever others hold.
HANDLE openForFacts(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool fileId(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    Handle file(openForFacts(toWide(path)));
    return file.valid() && GetFileInformationByHandle(file.get(), &info);
}

DWORD attributesOf(const std::string& path) {
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(toWide(path).c_str());
}

// 100 ns steps from 1601-01-01, where Windows counts its file times from, to
// 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;

FileTime fromTicks(std::int64_t ticks) {
    return (ticks - kUnixEpochTicks) * 100;
}

FileTime fromFiletime(const FILETIME& time) {
    return fromTicks(static_cast<std::int64_t>(
        static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime));
}

FILETIME filetimeOf(FileTime time) {
    // Windows keeps 100 ns steps: finer parts are dropped, towards the past.
    FileTime ticks = time / 100;
    if (time % 100 < 0) {
        ticks -= 1;
    }
    const auto value = static_cast<std::uint64_t>(ticks + kUnixEpochTicks);
    return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

bool stampOf(HANDLE file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandle(file, &info) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
        return false;
    }
    stamp.size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    stamp.modified = fromFiletime(info.ftLastWriteTime);
    stamp.changed = fromTicks(basic.ChangeTime.QuadPart);
    stamp.volume = info.dwVolumeSerialNumber;
    stamp.index = static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    stamp.readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return true;
}

bool setAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO basic{};
    // Zero times are left as they are; plain attributes are written as "normal".
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// Removes the file through a handle opened with DELETE access, read-only or
// not: the name goes when the last handle is closed.
bool deleteThrough(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    return setAttributes(file, 0) &&
           SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// UTF-16 units left for the name of the file in a temporary name, within the
// 255 a name may have.
constexpr std::size_t kNameRoom = 255 - 1 - kTemporaryMarker.size() - 6;
// A name another writer took first is given up for a new one, a few times at
// most.
constexpr int kTemporaryAttempts = 8;

std::wstring randomLetters() {
    static constexpr char kLetters[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random = [] {
        std::random_device device;
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        std::seed_seq seed{device(), device(), static_cast<unsigned>(GetCurrentProcessId()),
                           static_cast<unsigned>(counter.QuadPart)};
        return std::mt19937_64(seed);
    }();
    std::wstring letters;
    for (int i = 0; i < 6; ++i) {
        letters.push_back(static_cast<wchar_t>(kLetters[random() % (sizeof kLetters - 1)]));
    }
    return letters;
}

// A temporary file beside the file it becomes, named after it, open for as long
// as this object holds it. Its handle shares nothing but deleting (which the
// rename that publishes it needs), so a cleaner that cannot open it knows that
// its writer is alive. It is removed with the object unless it was published.
class Temporary {
public:
    Temporary() = default;
    ~Temporary() {
        if (file_.valid() && !deleteThrough(file_.get())) {
            file_.reset();
            DeleteFileW(name_.c_str());
        }
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool create(const std::wstring& path) {
        if (path.empty()) {
            return failed(ERROR_INVALID_NAME);
        }
        const std::size_t separator = path.find_last_of(L"\\/");
        const std::size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
        const std::wstring pattern = path.substr(0, nameStart) + L"." +
                                     path.substr(nameStart, kNameRoom) + toWide(kTemporaryMarker);
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            std::wstring name = pattern + randomLetters();
            file_.reset(CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_.valid()) {
                name_ = std::move(name);
                return true;
            }
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                return failed(static_cast<int>(error));
            }
        }
        return failed(ERROR_FILE_EXISTS);
    }

    // Writes `content`, gives the file what it copies and flushes it.
    bool fill(std::span<const std::uint8_t> content, const CopiedAttributes& copied) {
        if (!writeAll(file_.get(), content)) {
            return failed();
        }
        if (copied.modified) {
            const FILETIME written = filetimeOf(*copied.modified);
            if (!SetFileTime(file_.get(), nullptr, nullptr, &written)) {
                return failed();
            }
        }
        if (copied.readOnly && !setAttributes(file_.get(), FILE_ATTRIBUTE_READONLY)) {
            return failed();
        }
        return FlushFileBuffers(file_.get()) != FALSE || failed();
    }

    const std::wstring& name() const { return name_; }

    // The file is published under its own name: it is no longer this object's
    // to remove. Closing reports a delayed write error.
    bool release() { return file_.close(); }

private:
    std::wstring name_;
    Handle file_;
};

} // namespace

int lastFileError() {
    return lastError;
}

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

bool listMatching(const std::string& directory, std::initializer_list<std::string_view> suffixes,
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
        if (std::any_of(suffixes.begin(), suffixes.end(),
                        [&](std::string_view suffix) { return endsWithFolded(name, suffix); })) {
            names.push_back(std::move(name));
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return true;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& content) {
    FileStamp ignored;
    return readFile(path, content, ignored);
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& content, FileStamp& stamp) {
    // Others may read but not write while the file is read. A directory
    // cannot be opened this way.
    const std::wstring name = toWide(path);
    Handle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        content.clear();
        return openFailed(name);
    }
    if (!stampOf(file.get(), stamp)) {
        const int error = static_cast<int>(GetLastError());
        content.clear();
        return failed(error);
    }
    try {
        // The old content is not cleared first: a buffer reused for files of
        // one size is then not zero-filled again before every read.
        content.resize(static_cast<std::size_t>(stamp.size));
    } catch (const std::bad_alloc&) {
        content.clear();
        return failed(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::length_error&) {
        content.clear();
        return failed(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::size_t done = 0;
    while (done < content.size()) {
        const DWORD piece = static_cast<DWORD>(std::min(content.size() - done, kChunk));
        DWORD read = 0;
        if (!ReadFile(file.get(), content.data() + done, piece, &read, nullptr) || read == 0) {
            const int error = read == 0 ? kFileEndedEarly : static_cast<int>(GetLastError());
            content.clear();
            return failed(error);
        }
        done += read;
    }
    return true;
}

ReadableFile::~ReadableFile() {
    if (native_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(native_));
    }
}

bool ReadableFile::open(const std::string& path, FileStamp& stamp) {
    // Others may read but not write while the file is read. A directory
    // cannot be opened this way.
    const std::wstring name = toWide(path);
    Handle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        return openFailed(name);
    }
    if (!stampOf(file.get(), stamp)) {
        return failed();
    }
    if (native_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(native_));
    }
    native_ = reinterpret_cast<std::intptr_t>(file.release());
    return true;
}

bool ReadableFile::readAt(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (native_ != -1 && done < out.size()) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        const DWORD piece = static_cast<DWORD>(std::min(out.size() - done, kChunk));
        DWORD read = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(native_), out.data() + done, piece, &read, &at)) {
            const DWORD error = GetLastError();
            return failed(error == ERROR_HANDLE_EOF ? kFileEndedEarly : static_cast<int>(error));
        }
        if (read == 0) {
            return failed(kFileEndedEarly);
        }
        done += read;
    }
    return native_ != -1;
}

bool fileStamp(const std::string& path, FileStamp& stamp) {
    Handle file(path.empty() ? INVALID_HANDLE_VALUE : openForFacts(toWide(path)));
    return file.valid() && stampOf(file.get(), stamp);
}

struct PreparedFile::Temporary {
    platform::Temporary file;
};

PreparedFile::PreparedFile() = default;
PreparedFile::~PreparedFile() = default;
PreparedFile::PreparedFile(PreparedFile&&) noexcept = default;
PreparedFile& PreparedFile::operator=(PreparedFile&&) noexcept = default;

bool PreparedFile::prepare(const std::string& path, std::span<const std::uint8_t> content,
                           const CopiedAttributes& copied) {
    temporary_.reset();
    auto temporary = std::make_unique<Temporary>();
    if (!temporary->file.create(toWide(path))) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryCreated, path);
    if (!temporary->file.fill(content, copied)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryWritten, path);
    temporary_ = std::move(temporary);
    return true;
}

// Each new name is on disk when the move returns, so there is no folder to
// flush afterwards.
WriteResult PreparedFile::publish(const std::string& path, bool) {
    if (!temporary_) {
        return WriteResult::Failed;
    }
    platform::Temporary& temp = temporary_->file;
    // Without MOVEFILE_REPLACE_EXISTING the move refuses an existing target,
    // whatever the letter case of its name; with MOVEFILE_WRITE_THROUGH it
    // returns once the new name is on disk.
    if (!MoveFileExW(temp.name().c_str(), toWide(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return WriteResult::Exists;
        }
        failed(static_cast<int>(error));
        return WriteResult::Failed;
    }
    detail::reachWriteStep(WriteStep::Published, path);
    const bool released = temp.release() || failed();
    temporary_.reset();
    if (!released) {
        const int error = lastError;
        discardFile(path);
        lastError = error;
        return WriteResult::Failed;
    }
    detail::reachWriteStep(WriteStep::Done, path);
    return WriteResult::Written;
}

bool flushFolder(const std::string&) {
    return true;
}

bool replaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    const std::wstring target = toWide(path);
    // Windows refuses to replace a read-only file, which Wine would replace;
    // asked here, a read-only file stays on both.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    Temporary temp;
    if (!temp.create(target)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryCreated, path);
    if (!temp.fill(content, {})) {
        return false;
    }
    detail::reachWriteStep(WriteStep::TemporaryWritten, path);
    if (!MoveFileExW(temp.name().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return false;
    }
    detail::reachWriteStep(WriteStep::Published, path);
    // The old file is gone by now; a failure here still reports the write as
    // not made safely.
    if (!temp.release()) {
        return false;
    }
    detail::reachWriteStep(WriteStep::Done, path);
    return true;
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

bool discardFile(const std::string& path) {
    const std::wstring file = toWide(path);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(file.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return DeleteFileW(file.c_str()) != FALSE;
}

void removeStaleTemporaries(const std::string& folder) {
    if (folder.empty()) {
        return;
    }
    const std::wstring prefix = toWide(folder) + L"\\";
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &data,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const DWORD notRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((data.dwFileAttributes & notRegular) == 0 &&
            isTemporaryName(fromWide(data.cFileName))) {
            names.emplace_back(data.cFileName);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);

    for (const std::wstring& name : names) {
        // Opened sharing nothing: a live writer, another instance of the
        // program perhaps (another user, another machine on a shared folder),
        // holds its file open and refuses this, and only a file that this
        // handle holds is removed. The system's access rules decide whose
        // files may go.
        Handle file(CreateFileW((prefix + name).c_str(),
                                GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (!file.valid() || !GetFileInformationByHandle(file.get(), &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                0) {
            continue;
        }
        deleteThrough(file.get());
    }
}

} // namespace vantrel::platform
