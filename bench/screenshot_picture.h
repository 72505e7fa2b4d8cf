// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

// Pictures like the game's screenshots, at any size the game renders, the same
// on every machine and every run, and the files the game saves of them.
namespace vantrel::bench {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

// Pixels in BMP byte order (blue, green, red), top row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

// A screenshot-like picture: a sky gradient over textured ground, hard-edged
// shapes with noise, thin lines and a HUD of small glyph blocks, its shapes
// scaled to the picture's width.
Screenshot makeScreenshot(std::uint32_t seed, int width = kWidth, int height = kHeight);

// A picture more like a rendered scene than makeScreenshot's: a smooth sky,
// walls and floor of flat colour with smooth shading and a few tiled
// textures, and the HUD; no noise. Deflate packs it several times tighter,
// so the decoder's own work weighs more in its decoding.
Screenshot makeGameScreenshot(std::uint32_t seed, int width = kWidth, int height = kHeight);

// The picture as the game saves it before patch 3374: a 24-bit bottom-up BMP.
std::vector<std::uint8_t> bmpFile(const Screenshot& picture);

// The picture as patch 3374 and later save it: an 8-bit RGB PNG at libpng's
// default compression.
std::vector<std::uint8_t> pngFile(const Screenshot& picture);

} // namespace vantrel::bench
