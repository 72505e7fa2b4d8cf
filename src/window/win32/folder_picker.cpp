#include "window/win32/folder_picker.h"

#include "platform/text_win32.h"

#include <objbase.h>
#include <shlobj.h>

#include <array>

namespace vantrel::window::win32 {

bool BrowseForFolder(HWND owner, const std::string& title, std::string& path) {
    std::array<wchar_t, MAX_PATH + 1> buffer{};
    bool chosen = false;

    // The browser's tree is made of shell objects, which need COM on this thread;
    // an earlier start on the same thread only counts up.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    // Without the drives folder the browser starts at the desktop.
    LPITEMIDLIST root = nullptr;
    SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);

    const std::wstring caption = platform::toWide(title);
    BROWSEINFOW description{};
    description.hwndOwner = owner;
    description.pidlRoot = root;
    description.pszDisplayName = nullptr;
    description.lpszTitle = caption.c_str();
    description.ulFlags = BIF_RETURNONLYFSDIRS;
    description.lpfn = nullptr;
    description.lParam = 0;
    // The wide call: a folder named beyond the ANSI code page comes back as it is.
    if (LPITEMIDLIST item = SHBrowseForFolderW(&description)) {
        SHGetPathFromIDListW(item, buffer.data());
        chosen = true;
        CoTaskMemFree(item);
    }
    CoTaskMemFree(root);
    if (SUCCEEDED(com))
        CoUninitialize();

    path = platform::fromWide(buffer.data());
    return chosen;
}

} // namespace vantrel::window::win32
