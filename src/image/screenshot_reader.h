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

// The bytes the picture of `file` takes once decoded (width x height x 3), as
// its header says, so that room can be made before it is decoded; 0 when the
// header says nothing usable (decoding then fails or gives an empty picture).
std::uint64_t decodedSize(std::span<const std::uint8_t> file);

} // namespace vantrel::image
