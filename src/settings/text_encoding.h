// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace vantrel::settings {

enum class ByteOrder { LittleEndian, BigEndian };

// UTF-16 text (without its byte-order mark) as UTF-8. A surrogate without its
// partner is kept as the three-byte form of its own value, so that
// utf8ToUtf16 gives back the very same units; a last odd byte is no character
// and is dropped.
std::string utf16ToUtf8(std::string_view bytes, ByteOrder order);

// UTF-8 text as UTF-16 (without a byte-order mark). Each byte that starts no
// valid sequence becomes U+FFFD.
std::string utf8ToUtf16(std::string_view text, ByteOrder order);

} // namespace vantrel::settings
