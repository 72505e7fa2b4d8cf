// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::image {

// Decodes a BMP file (the 14-byte "BM" header and a device-independent bitmap)
// into a 24-bit picture. A 0-byte file is an empty picture. Anything else that
// is not a well-formed bitmap gives false and a short reason in `error`.
// Uncompressed 24-bit rows are padded to 4 bytes as the format asks, or, where
// the pixel data holds exactly width x 3 bytes a row, unpadded, as the game's
// engine writes them.
bool readBmp(std::span<const std::uint8_t> file, Picture& picture, std::string* error = nullptr);

// The rows of an uncompressed 24-bit BMP file, the kind the game saves, where
// they lie in `file`, so that they are encoded with no decoded copy. False for
// every other file, which readBmp decodes; `file` must outlive `rows`.
bool bmpPixelRows(std::span<const std::uint8_t> file, PixelRows& rows);

// Where those rows lie in such a file, found from its first bytes `head` and
// its size alone, so that the rows can be read from the file a band at a
// time. False for every other file, and when `head` ends before the pixels
// begin.
struct BmpRowPlace {
    std::uint64_t offset = 0; // of the first row stored
    std::uint64_t stride = 0; // from one stored row to the next
    int width = 0;
    int height = 0;
    // Stored from the top down, rather than the usual bottom up.
    bool topDown = false;
};
bool bmpRowPlace(std::span<const std::uint8_t> head, std::uint64_t fileSize, BmpRowPlace& place);

} // namespace vantrel::image
