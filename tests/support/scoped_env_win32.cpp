// SPDX-License-Identifier: MIT
#include "support/scoped_env.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

// The process's own environment, which the system calls read (the C
// runtime's copy of it is not changed).
namespace vantrel::test {

namespace {

// The first call measures and the second fills. The length is passed explicitly, so no terminator
// is counted.
std::wstring wide(const std::string& text) {
    const int size = static_cast<int>(text.size());
    std::wstring result(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(),
                        static_cast<int>(result.size()));
    return result;
}

// The same measure-then-fill pair as wide, in the other direction.
std::string narrow(const std::wstring& text) {
    const int size = static_cast<int>(text.size());
    std::string result(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size,
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(),
                        static_cast<int>(result.size()), nullptr, nullptr);
    return result;
}

// The temporary wide strings live until the call returns. A null value removes the variable.
void set(const char* name, const std::optional<std::string>& value) {
    SetEnvironmentVariableW(wide(name).c_str(), value ? wide(*value).c_str() : nullptr);
}

} // namespace

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    const std::wstring key = wide(name);
    // With no buffer, the call returns the size including the terminator, and 0 when the variable
    // is absent.
    const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size > 0) {
        std::vector<wchar_t> buffer(size);
        // Returns the length without the terminator: "abc" gives a size of 4 and a length of 3.
        const DWORD length = GetEnvironmentVariableW(key.c_str(), buffer.data(), size);
        old_ = narrow(std::wstring(buffer.data(), length));
    }
    set(name_, value);
}

ScopedEnv::~ScopedEnv() {
    set(name_, old_);
}

} // namespace vantrel::test
