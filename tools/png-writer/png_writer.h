// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel::tools {

enum class PngColour { Grey, GreyAlpha, Palette, Rgb, Rgba };

// A picture as a PNG file stores it.
struct PngImage {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::Rgb;
    int bitDepth = 8; // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;
    // The stored rows, top row first, without filter bytes: samples of fewer
    // than 8 bits packed from the high bits, 16-bit samples big-endian.
    std::vector<std::uint8_t> rows;
    std::vector<std::array<std::uint8_t, 3>> palette; // red, green, blue
    // tRNS: the alpha of the first palette entries, or the one transparent
    // grey (first value) or RGB colour.
    std::vector<std::uint8_t> paletteAlpha;
    std::optional<std::array<std::uint16_t, 3>> transparent;
    int compressionLevel = -1; // zlib's level; -1 is libpng's default
};

// The bytes of the PNG file; empty when libpng refuses the image.
std::vector<std::uint8_t> encodePng(const PngImage& image);

// An 8-bit RGB PNG at libpng's default settings from rows of red, green, blue.
std::vector<std::uint8_t> encodeRgbPng(int width, int height, std::vector<std::uint8_t> rgb);

} // namespace vantrel::tools
