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

} // namespace vantrel::image
