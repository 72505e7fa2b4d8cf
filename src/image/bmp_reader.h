#pragma once

#include "picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::image {

// Decodes a BMP file (the 14-byte "BM" header and a device-independent bitmap)
// into a 24-bit picture. A 0-byte file is an empty picture. Anything else that
// is not a well-formed bitmap gives false and a short reason in `error`.
bool readBmp(std::span<const std::uint8_t> file, Picture& picture, std::string* error = nullptr);

} // namespace vantrel::image
