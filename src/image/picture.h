// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantrel::image {

// A 24-bit picture, rows from top to bottom, each pixel as red, green, blue,
// rows tightly packed (width * 3 bytes).
// Limits every reader applies before it allocates a picture. Nothing larger
// than kMaxDimension either way fits in a JPEG, so nothing larger is worth
// decoding.
inline constexpr std::uint64_t kMaxDimension = 65500;
// A compressed file can describe far more pixels than it holds; beyond this
// (a 16384 x 16384 picture) no screenshot goes, and memory would run out.
inline constexpr std::uint64_t kMaxCompressedPixels = std::uint64_t{1} << 28;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool empty() const { return width == 0 || height == 0; }
};

// Rows of 24-bit pixels read where they already lie, with no copy: `top` is
// the first byte of the top row and `stride` the step to the row below it,
// negative for rows stored from the bottom up, as in a BMP file.
struct PixelRows {
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    // Each pixel as blue, green, red, a BMP file's order, instead of red,
    // green, blue.
    bool bgr = false;
};

} // namespace vantrel::image
