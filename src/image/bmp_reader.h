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

// The rows of an uncompressed 24-bit BMP file, the kind the game saves, where
// they lie in `file`, so that they are encoded with no decoded copy. False for
// every other file, which readBmp decodes; `file` must outlive `rows`.
bool bmpPixelRows(std::span<const std::uint8_t> file, PixelRows& rows);

} // namespace vantrel::image
