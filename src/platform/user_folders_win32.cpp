// SPDX-License-Identifier: MIT
#include "platform/user_folders.h"

#include "platform/handle_win32.h"
#include "platform/paths.h"
#include "platform/text_win32.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace vantrel::platform {

namespace {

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
    return fromWide(final);
}

// Whether this user may create files in the folder `prefix` names, with its
// separator (empty for the current folder): the permissions are the folder's
// access list, which only the system evaluates, so a file is made there and
// removed again.
bool canCreateIn(const std::string& prefix) {
    const std::wstring probe =
        toWide(prefix) + L".vantrel-write-test-" + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    Handle file(CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    return file.valid();
}

// An absolute path: one on a drive ("C:\\...") or a share ("\\\\server\\...").
bool isAbsolute(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return (path.size() >= 3 && path[1] == L':' && separator(path[2])) ||
           (path.size() >= 2 && separator(path[0]) && separator(path[1]));
}

} // namespace

std::string userHomeFolder() {
    std::string folder;
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &known))) {
        folder = fromWide(known);
    }
    CoTaskMemFree(known);
    return withoutTrailingSeparators(folder);
}

std::string userConfigFolder() {
    // %APPDATA% names the roaming application-data folder, and may be set to
    // move it; where it is unset or not an absolute path, the system is asked.
    std::wstring appData(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetEnvironmentVariableW(L"APPDATA", appData.data(), static_cast<DWORD>(appData.size()));
        if (length < appData.size()) {
            appData.resize(length);
            break;
        }
        appData.resize(length);
    }
    std::string folder;
    if (isAbsolute(appData)) {
        folder = fromWide(appData);
    } else {
        PWSTR known = nullptr;
        if (SUCCEEDED(
                SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &known))) {
            folder = fromWide(known);
        }
        CoTaskMemFree(known);
    }
    return withoutTrailingSeparators(folder);
}

WritePlace inspectWritePlace(const std::string& path) {
    WritePlace place;
    const std::wstring wide = toWide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    place.target = path;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        // A link: the write goes to what it leads to. One that leads nowhere
        // counts as a loop, since where it points cannot be asked for here.
        place.target = finalPath(wide);
        if (place.target.empty()) {
            return place;
        }
        attributes = GetFileAttributesW(toWide(place.target).c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        place.exists = true;
        place.regularFile = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (place.regularFile) {
            // The attribute, or an access list that refuses this user.
            bool refused = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
            if (!refused) {
                Handle file(CreateFileW(toWide(place.target).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                refused = !file.valid() && GetLastError() == ERROR_ACCESS_DENIED;
            }
            place.readOnly = refused;
        }
    }
    // The folder with its separator, the form in which the system takes a
    // share's root too ("\\server\share\"); the probe's name goes after it.
    const std::string folder = folderPrefixOf(place.target);
    const DWORD folderAttributes =
        GetFileAttributesW(toWide(folder.empty() ? "." : folder).c_str());
    place.folderWritable = folderAttributes != INVALID_FILE_ATTRIBUTES &&
                           (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                           canCreateIn(folder);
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
        CreateDirectoryW(toWide(folder.substr(0, at)).c_str(), nullptr);
    }
    CreateDirectoryW(toWide(folder).c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(toWide(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace vantrel::platform
