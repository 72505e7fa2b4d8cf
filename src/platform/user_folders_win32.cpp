#include "platform/user_folders.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

namespace vantrel::platform {

namespace {

// Paths are UTF-8 text in the program and wide text for the system, so that
// names beyond the ANSI code page work.
std::wstring widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    text.pop_back();
    return text;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\", "\\server\share\" and the like keep their last separator.
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 3 && isSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

// The folder part of `path` with its separator, as the system takes it; "."
// for a bare name.
std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "." : path.substr(0, separator + 1);
}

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

private:
    HANDLE handle_;
};

// The file a link (symbolic link or junction) at `path` leads to, in the
// system's final form without its "\\?\" prefix. Empty when it leads nowhere
// or round in a loop.
std::string finalPath(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
        return {};
    }
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            break;
        }
        buffer.resize(length + 1);
    }
    std::wstring final(buffer.data());
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        final.replace(0, 8, L"\\\\");
    } else if (final.rfind(L"\\\\?\\", 0) == 0) {
        final.erase(0, 4);
    }
    return narrow(final.c_str());
}

// Whether this user may create files in `folder`: the permissions are the
// folder's access list, which only the system evaluates, so a file is made
// there and removed again.
bool canCreateIn(const std::string& folder) {
    const std::wstring probe =
        widen(folder) + L".vantrel-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    Handle file(CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.valid();
}

} // namespace

std::string userConfigFolder() {
    std::string folder;
    PWSTR known = nullptr;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known))) {
        folder = narrow(known);
    }
    CoTaskMemFree(known);
    if (folder.empty()) {
        if (const wchar_t* appData = _wgetenv(L"APPDATA")) {
            folder = narrow(appData);
        }
    }
    return withoutTrailingSeparators(folder);
}

WritePlace inspectWritePlace(const std::string& path) {
    WritePlace place;
    const std::wstring wide = widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    place.target = path;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: the write goes to what it leads to. One that leads nowhere
        // counts as a loop, since where it points cannot be asked for here.
        place.target = finalPath(wide);
        if (place.target.empty()) {
            return place;
        }
        attributes = GetFileAttributesW(widen(place.target).c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        place.exists = true;
        place.regularFile = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (place.regularFile) {
            // The attribute, or an access list that refuses this user.
            bool refused = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
            if (!refused) {
                Handle file(CreateFileW(widen(place.target).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                refused = !file.valid() && GetLastError() == ERROR_ACCESS_DENIED;
            }
            place.readOnly = refused;
        }
    }
    const std::string folder = folderOf(place.target);
    const DWORD folderAttributes = GetFileAttributesW(widen(folder).c_str());
    place.folderWritable = folderAttributes != INVALID_FILE_ATTRIBUTES &&
                           (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                           canCreateIn(folder == "." ? ".\\" : folder);
    return place;
}

bool createFolders(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Each folder on the way is made if it is missing; whether that worked
    // shows in the end. A drive or share name at the start cannot be made and
    // is simply passed.
    for (std::size_t at = folder.find_first_of("\\/", 1); at != std::string::npos;
         at = folder.find_first_of("\\/", at + 1)) {
        CreateDirectoryW(widen(folder.substr(0, at)).c_str(), nullptr);
    }
    CreateDirectoryW(widen(folder).c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(widen(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace vantrel::platform
