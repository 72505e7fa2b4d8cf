// SPDX-License-Identifier: MIT
#include "bmp_builder.h"

#include <algorithm>
#include <cstddef>
#include <random>

namespace vantrel::image::test {

// Little-endian, like every BMP field. It writes into bytes that already exist, so at + 1 must lie
// inside out.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Byte i takes bits 8i to 8i+7 of v; at + 3 must lie inside out.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Lays headers, masks and palette into a zeroed buffer of exactly pixelsAt bytes, then appends the
// pixel bytes unchanged. Example: the default 40-byte header with a 3x2 24-bit picture gives
// pixelsAt 14 + 40 = 54, 24 pixel bytes and a file size field of 78.
std::vector<std::uint8_t> buildBmp(const BmpLayout& layout) {
    const bool core = layout.headerSize == 12;
    // Only a 40-byte header keeps its masks outside itself, so only then do they push the palette
    // back. Three masks move it from 54 to 66.
    const std::size_t masksAfterHeader = layout.headerSize == 40 ? layout.masks.size() * 4 : 0;
    // A 12-byte header has 3-byte B, G, R entries. Other headers have 4-byte entries whose fourth
    // byte stays zero.
    const std::size_t entrySize = core ? 3 : 4;
    const std::size_t paletteAt = 14 + layout.headerSize + masksAfterHeader;
    const std::size_t pixelsAt = paletteAt + layout.palette.size() * entrySize;

    std::vector<std::uint8_t> out(pixelsAt, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<std::uint32_t>(pixelsAt + layout.pixels.size()));
    // An override changes only the field. The data still lands at pixelsAt, so a test can make the
    // offset disagree with the layout.
    put32(out, 10, layout.pixelOffset.value_or(static_cast<std::uint32_t>(pixelsAt)));

    const std::size_t h = 14;
    put32(out, h, layout.headerSize);
    if (core) {
        // The 12-byte header holds 16-bit width and height with no compression or size fields.
        // Values are cut to their low 16 bits, so a negative height stays two's complement.
        put16(out, h + 4, static_cast<std::uint16_t>(layout.width));
        put16(out, h + 6, static_cast<std::uint16_t>(layout.height));
        put16(out, h + 8, layout.planes);
        put16(out, h + 10, layout.bitCount);
    } else {
        put32(out, h + 4, static_cast<std::uint32_t>(layout.width));
        put32(out, h + 8, static_cast<std::uint32_t>(layout.height));
        put16(out, h + 12, layout.planes);
        put16(out, h + 14, layout.bitCount);
        put32(out, h + 16, layout.compression);
        put32(out, h + 20, layout.sizeImage);
        put32(out, h + 24, static_cast<std::uint32_t>(layout.pelsPerMeter));
        // Horizontal and vertical resolution both take pelsPerMeter.
        put32(out, h + 28, static_cast<std::uint32_t>(layout.pelsPerMeter));
        put32(out, h + 32, layout.colorsUsed);
        // The OS/2 2.x header has no mask fields; its extra fields stay zero.
        if (layout.headerSize != 64) {
            for (std::size_t i = 0; i < layout.masks.size(); ++i) {
                // In headers of 52 bytes and up, the masks fill the fields that follow the 40-byte
                // part. For a 40-byte header, the same offsets are the room paletteAt left after
                // it.
                put32(out, h + 40 + 4 * i, layout.masks[i]);
            }
        }
    }
    for (std::size_t i = 0; i < layout.palette.size(); ++i) {
        const std::size_t at = paletteAt + i * entrySize;
        // Palette colours are stored blue, green, red.
        out[at] = layout.palette[i].b;
        out[at + 1] = layout.palette[i].g;
        out[at + 2] = layout.palette[i].r;
    }
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

// The output starts zeroed, which keeps row padding zero and lets sub-byte pixels be ORed into
// place.
std::vector<std::uint8_t> storeRows(int width, int height, int bitCount, bool topDown,
                                    const std::function<std::uint32_t(int x, int y)>& value) {
    const auto bits = static_cast<std::size_t>(bitCount);
    // Rows round up to whole 32-bit words. Three 24-bit pixels give (72 + 31) / 32 * 4 = 12 bytes;
    // ten 1-bit pixels give (10 + 31) / 32 * 4 = 4.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // y = 0 is the top row. A bottom-up file stores it last: with height 2, y = 0 goes to row
        // 1.
        const std::size_t row = static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = value(x, y);
            const auto column = static_cast<std::size_t>(x);
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::size_t bit = column * bits;
                // The leftmost pixel takes the high bits. At 4 bits, x = 0 shifts by 4 and x = 1
                // by 0. v must fit in bitCount bits, or it spills into its neighbour.
                const int shift = 8 - bitCount - static_cast<int>(bit % 8);
                out[row + bit / 8] |= static_cast<std::uint8_t>(v << shift);
                break;
            }
            case 16:
                put16(out, row + column * 2, static_cast<std::uint16_t>(v));
                break;
            case 24:
                // 0xRRGGBB is stored low byte first, so the file holds B, G, R.
                out[row + column * 3] = static_cast<std::uint8_t>(v);
                out[row + column * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
                out[row + column * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
                break;
            default:
                // 32 bits, and any depth not listed above, is stored as a 4-byte little-endian
                // word.
                put32(out, row + column * 4, v);
                break;
            }
        }
    }
    return out;
}

std::vector<std::uint8_t> unpaddedRows(const std::vector<std::uint8_t>& rows, int width,
                                       int height) {
    // Expects 24-bit padded rows as storeRows makes them and keeps their order. Width 5 keeps 15
    // of each 16 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t stride = (rowBytes + 3) / 4 * 4;
    std::vector<std::uint8_t> out;
    out.reserve(rowBytes * static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        const auto start = rows.begin() + static_cast<std::ptrdiff_t>(row * stride);
        out.insert(out.end(), start, start + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return out;
}

// The result is fixed by its arguments. The same seed gives the same pixels, whichever row order
// or padding is chosen.
std::vector<std::uint8_t> noisyBmp(int width, int height, unsigned seed, bool padded,
                                   bool topDown) {
    std::mt19937 random(seed);
    BmpLayout layout;
    layout.width = width;
    layout.height = topDown ? -height : height;
    // storeRows visits y, then x, and each pixel draws three values, for red, green and blue in
    // that order. Padding is removed only afterwards, so padded and unpadded files hold identical
    // pixels.
    layout.pixels = storeRows(width, height, 24, topDown, [&](int x, int y) {
        // Noise is a whole number from -30 to 30.
        const auto noise = [&] { return static_cast<int>(random() % 61) - 30; };
        const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
        const std::uint32_t r = clamp(x * 255 / width + noise());
        const std::uint32_t g = clamp(y * 255 / height + noise());
        // Red rises left to right and green top to bottom. Blue starts at 64 and rises along the
        // diagonal by up to about 127, each before noise and clamping.
        const std::uint32_t b = clamp((x + y) * 127 / (width + height) + 64 + noise());
        return r << 16 | g << 8 | b;
    });
    if (!padded) {
        // Without padding, the size field written by buildBmp is shorter by the dropped bytes, so
        // it still matches the data.
        layout.pixels = unpaddedRows(layout.pixels, width, height);
    }
    return buildBmp(layout);
}

} // namespace vantrel::image::test
