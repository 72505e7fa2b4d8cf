// SPDX-License-Identifier: MIT
#include "screenshot_reader.h"

#include "bmp_reader.h"
#include "png_reader.h"

#include <cstring>

namespace vantrel::image {

namespace {

// Assembles four bytes least significant first, as BMP headers store them; the caller must make
// sure all four bytes exist.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Most significant first, as PNG stores its integers: bytes 00 00 01 00 give 256.
std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Width and height as the BMP header gives them: 16-bit fields in the OS/2 1.x
// core header, signed 32-bit ones (a negative height for top-down rows) in all
// the later ones.
bool bmpDimensions(std::span<const std::uint8_t> file, std::uint64_t& width,
                   std::uint64_t& height) {
    // The 14-byte file header is followed by the DIB header, whose first four bytes give its own
    // size; a size of 12 marks the core header.
    constexpr std::size_t kHeaderSize = 14;
    constexpr std::uint32_t kCoreHeader = 12;
    // 26 bytes are enough for every field read below, since the later headers' height ends at file
    // offset 25.
    if (file.size() < kHeaderSize + kCoreHeader || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const std::uint8_t* dib = file.data() + kHeaderSize;
    if (le32(dib) == kCoreHeader) {
        width = le16(dib + 4);
        height = le16(dib + 6);
        return true;
    }
    // Negating through 64 bits keeps the most negative 32-bit value from overflowing; a top-down
    // height of -600 becomes 600.
    const auto w = static_cast<std::int32_t>(le32(dib + 4));
    const auto h = static_cast<std::int32_t>(le32(dib + 8));
    width = static_cast<std::uint64_t>(w < 0 ? -static_cast<std::int64_t>(w) : w);
    height = static_cast<std::uint64_t>(h < 0 ? -static_cast<std::int64_t>(h) : h);
    return true;
}

// The IHDR chunk comes first, right after the signature.
bool pngDimensions(std::span<const std::uint8_t> file, std::uint64_t& width,
                   std::uint64_t& height) {
    // The 8-byte signature and the chunk's length come first, then its type at offset 12, width at
    // 16 and height at 20.
    if (file.size() < 24 || std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
        return false;
    }
    width = be32(file.data() + 16);
    height = be32(file.data() + 20);
    return true;
}

} // namespace

bool readScreenshot(std::span<const std::uint8_t> file, Picture& picture, std::string* error) {
    if (hasPngSignature(file)) {
        return readPng(file, picture, error);
    }
    // The BMP reader gives the 0-byte file its empty picture.
    if (file.empty() || (file.size() >= 2 && file[0] == 'B' && file[1] == 'M')) {
        return readBmp(file, picture, error);
    }
    if (error) {
        *error = "neither a BMP nor a PNG file";
    }
    return false;
}

bool screenshotRows(std::span<const std::uint8_t> file, PixelRows& rows) {
    // A PNG file always returns false here and is decoded instead.
    return !hasPngSignature(file) && bmpPixelRows(file, rows);
}

std::uint64_t decodedSize(std::span<const std::uint8_t> file) {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // A file with neither signature goes to bmpDimensions, which rejects it for lacking "BM".
    const bool known = hasPngSignature(file) ? pngDimensions(file, width, height)
                                             : bmpDimensions(file, width, height);
    // A rejected header or a side above kMaxDimension gives 0; 1920 x 1080 gives 6220800 bytes.
    if (!known || width > kMaxDimension || height > kMaxDimension) {
        return 0;
    }
    return width * height * 3;
}

} // namespace vantrel::image
