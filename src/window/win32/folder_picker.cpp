// SPDX-License-Identifier: MIT
#include "window/win32/folder_picker.h"

#include "platform/text_win32.h"

#include <objbase.h>
#include <shlobj.h>

#include <array>

namespace vantrel::window::win32 {

namespace {

// Selects the start folder, whose UTF-16 path `data` points to, once the browser is up.
int CALLBACK selectStart(HWND browser, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data != 0) {
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

} // namespace

bool BrowseForFolder(HWND owner, const std::string& title, const std::string& startFolder,
                     std::string& path) {
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    bool chosen = false;

    // The browser's tree is made of shell objects, which need COM on this thread;
    // an earlier start on the same thread only counts up.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // Without the drives folder the browser starts at the desktop.
    LPITEMIDLIST root = nullptr;
    SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);

    const std::wstring caption = platform::toWide(title);
    const std::wstring start = platform::toWide(startFolder);
    const DWORD startAttributes =
        start.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(start.c_str());
    const bool startIsFolder = startAttributes != INVALID_FILE_ATTRIBUTES &&
                               (startAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    BROWSEINFOW description{};
    description.hwndOwner = owner;
    description.pidlRoot = root;
    description.pszDisplayName = nullptr;
    description.lpszTitle = caption.c_str();
    description.ulFlags = BIF_RETURNONLYFSDIRS;
    // The root stays the drives; the folder chosen before is selected within them.
    description.lpfn = startIsFolder ? selectStart : nullptr;
    description.lParam = startIsFolder ? reinterpret_cast<LPARAM>(start.c_str()) : 0;
    // The wide call: a folder named beyond the ANSI code page comes back as it is.
    if (LPITEMIDLIST item = SHBrowseForFolderW(&description)) {
        SHGetPathFromIDListW(item, buffer.data());
        chosen = true;
        CoTaskMemFree(item);
    }
    CoTaskMemFree(root);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }

    path = platform::fromWide(buffer.data());
    return chosen;
}

} // namespace vantrel::window::win32
