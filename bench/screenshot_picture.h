#pragma once

#include <cstdint>
#include <vector>

// Full-HD pictures like the game's screenshots, the same on every machine and
// every run, and the files the game saves of them.
namespace vantrel::bench {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

// A screenshot-like picture in BMP byte order (blue, green, red), top row
// first: a sky gradient over textured ground, hard-edged shapes with noise,
// thin lines and a HUD of small glyph blocks.
std::vector<std::uint8_t> makeScreenshot(std::uint32_t seed);

// The picture as the game saves it before patch 3374: a 24-bit bottom-up BMP.
std::vector<std::uint8_t> bmpFile(const std::vector<std::uint8_t>& bgr);

// The picture as patch 3374 and later save it: an 8-bit RGB PNG at libpng's
// default compression.
std::vector<std::uint8_t> pngFile(const std::vector<std::uint8_t>& bgr);

} // namespace vantrel::bench
