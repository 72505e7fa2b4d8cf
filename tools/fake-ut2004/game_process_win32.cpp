// SPDX-License-Identifier: MIT
#include "game_process.h"

#include <windows.h>

namespace fs = std::filesystem;

// Returning false makes parse() refuse --native on Windows.
bool nativeGameRunsHere() {
    return false;
}

fs::path homeFolder() {
    return {};
}

fs::path ownExecutable() {
    wchar_t path[MAX_PATH];
    // A return of MAX_PATH means the path was cut short, so an empty path is returned instead.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? fs::path(path) : fs::path();
}

bool layOutNativeExecutable(const fs::path&) {
    return false;
}

void continueAs(const fs::path&, const std::string&, const std::vector<std::string>&) {}

void waitWithoutWindow(int seconds) {
    // Zero seconds waits with INFINITE, so this never returns.
    Sleep(seconds > 0 ? static_cast<DWORD>(seconds) * 1000 : INFINITE);
}
