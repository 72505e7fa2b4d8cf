// SPDX-License-Identifier: MIT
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

// Rows of 24-bit pixels handed to the encoder a band at a time, from the top
// down, as they are read.
class RowBands {
public:
    virtual ~RowBands() = default;
    // Points `rows[i]` at row `first + i` for each of the `count` rows, valid
    // until the next call; false when they cannot be had.
    virtual bool band(int first, int count, const std::uint8_t** rows) = 0;
};

// The same for a picture of `width` x `height` whose rows come from `bands`;
// false also when a band cannot be had.
bool encodeJpeg(int width, int height, bool bgr, RowBands& bands, int quality,
                std::vector<std::uint8_t>& jpeg, std::string* error = nullptr);

// The most rows the encoder asks of a band at once.
inline constexpr int kRowsPerBand = 64;

} // namespace vantrel::image
