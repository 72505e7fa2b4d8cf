// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::image {

// Decodes a screenshot by what its first bytes say it is, whatever its name:
// the PNG signature starts a PNG file, "BM" a BMP file. A 0-byte file is an
// empty picture, whatever the name. Anything else, or a file of either kind
// that cannot be decoded, gives false and a short reason in `error`.
bool readScreenshot(std::span<const std::uint8_t> file, Picture& picture,
                    std::string* error = nullptr);

// The rows of `file` where they lie, when they can be encoded there with no
// decoded copy (an uncompressed 24-bit BMP file, as the game saves); false
// for every other file, which readScreenshot decodes.
bool screenshotRows(std::span<const std::uint8_t> file, PixelRows& rows);

// The bytes the picture of `file` takes once decoded (width x height x 3), as
// its header says, so that room can be made before it is decoded; 0 when the
// header says nothing usable (decoding then fails or gives an empty picture).
std::uint64_t decodedSize(std::span<const std::uint8_t> file);

} // namespace vantrel::image
