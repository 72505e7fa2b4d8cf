// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel::image::test {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// What to put into a BMP file. The defaults make a plain 40-byte-header bitmap whose
// pixel data follows the palette directly.
struct BmpLayout {
    std::uint32_t headerSize = 40; // 12, 40, 52, 56, 64, 108 or 124
    std::int32_t width = 0;
    std::int32_t height = 0; // negative for rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // Written after a 40-byte header, or into the mask fields of a larger one.
    std::vector<std::uint32_t> masks;
    std::vector<Rgb> palette; // 3-byte entries after a 12-byte header, else 4-byte
    std::uint32_t colorsUsed = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t pelsPerMeter = 0;
    std::vector<std::uint8_t> pixels; // stored rows or run-length data
    std::optional<std::uint32_t> pixelOffset;
};

std::vector<std::uint8_t> buildBmp(const BmpLayout& layout);

// Stores a picture's rows as a BMP does: rows padded to 4 bytes, the bottom row first
// unless topDown. value(x, y) with y = 0 at the top gives a palette index (1, 4, 8
// bits), a raw 16- or 32-bit word, or 0xRRGGBB (24 bits).
std::vector<std::uint8_t> storeRows(int width, int height, int bitCount, bool topDown,
                                    const std::function<std::uint32_t(int x, int y)>& value);

// 24-bit rows as storeRows gives them, each cut to exactly width x 3 bytes, as
// the game's engine writes its screenshots.
std::vector<std::uint8_t> unpaddedRows(const std::vector<std::uint8_t>& rows, int width,
                                       int height);

// A 24-bit BMP of a gradient with noise, so every quality level and DCT block
// has work to do; the same `seed` gives the same picture. Bottom-up with padded
// rows unless asked otherwise; unpadded as the game's engine writes them.
std::vector<std::uint8_t> noisyBmp(int width, int height, unsigned seed, bool padded = true,
                                   bool topDown = false);

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v);
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v);

} // namespace vantrel::image::test
