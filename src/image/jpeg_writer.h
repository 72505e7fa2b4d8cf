#pragma once

#include "picture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::image {

// Encodes `picture` as a baseline JFIF stream at `quality` (0..100; 0 is
// raised to 1) into `jpeg`. An empty picture gives an empty stream. False, with
// libjpeg's message in `error`, when the encoder fails.
bool encodeJpeg(const Picture& picture, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error = nullptr);

// The same for rows where they lie; rows in blue, green, red order give the
// very bytes their red, green, blue copy gives.
bool encodeJpeg(const PixelRows& rows, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error = nullptr);

} // namespace vantrel::image
