// SPDX-License-Identifier: MIT
#include "platform/text_win32.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>

namespace vantrel::platform {

namespace {

// Called twice: once with no buffer to learn the UTF-16 length, then to fill a string of exactly
// that size; a failed first call gives empty.
std::wstring convert(UINT codePage, DWORD flags, std::string_view text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
    return wide;
}

} // namespace

std::wstring toWide(std::string_view text) {
    // Empty input gives empty; the size limit keeps the int casts below exact.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
    // Empty means the strict UTF-8 read failed, so the same bytes are read again in the ANSI code
    // page.
    return wide.empty() ? convert(CP_ACP, 0, text) : wide;
}

std::string fromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // The same two calls, sizing then filling, here toward UTF-8.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace vantrel::platform
