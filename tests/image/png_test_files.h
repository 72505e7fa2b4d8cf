// SPDX-License-Identifier: MIT
#pragma once

#include "image/png_reader.h"
#include "png-writer/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// PNG files for the reader's tests: valid ones of every kind with the pixels
// they must decode to, and the pieces damaged ones are made of.
namespace vantrel::image::test {

using Bytes = std::vector<std::uint8_t>;
using tools::encodePng;
using tools::PngColour;
using tools::PngImage;

inline int channelsOf(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
    case PngColour::Palette:
        return 1;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    }
    return 0;
}

inline const char* colourName(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
        return "Grey";
    case PngColour::GreyAlpha:
        return "GreyAlpha";
    case PngColour::Palette:
        return "Palette";
    case PngColour::Rgb:
        return "Rgb";
    case PngColour::Rgba:
        return "Rgba";
    }
    return "?";
}

// The sample of channel `c` at (x, y), in 0..max: scattered values, so each row
// filter, each pass of an interlaced file and each palette entry gets work.
using SampleFunction = std::function<std::uint32_t(int x, int y, int c, std::uint32_t max)>;

inline std::uint32_t scattered(int x, int y, int c, std::uint32_t max) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The first pixels hold the extremes.
    if (y == 0 && x < 2) {
        return x == 0 ? 0 : max;
    }
    return h % (max + 1);
}

// A screenshot's kind of picture: gradients with noise.
inline std::uint32_t noisyGradient(int x, int y, int c, std::uint32_t max) {
    const std::uint32_t base = static_cast<std::uint32_t>((x * (c + 1) + y * (3 - c)) % 512);
    const std::uint32_t noise = scattered(x, y, c, 40);
    const std::uint32_t v = std::min<std::uint32_t>(255, base / 2 + noise);
    return v * max / 255;
}

struct PngCase {
    std::string name;
    PngColour colour = PngColour::Rgb;
    int depth = 8;
    bool interlaced = false;
    int width = 13;
    int height = 11;
    bool transparency = false; // tRNS: palette alphas, or one colour made transparent
    SampleFunction sample = scattered;
};

inline void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

// A PNG of the case, the samples it stores (channels of each pixel, top row
// first) and the picture it must decode to.
struct Built {
    Bytes file;
    std::vector<std::uint32_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;
    Bytes expected;
};

inline std::array<std::uint8_t, 3> paletteEntry(std::size_t i) {
    return {static_cast<std::uint8_t>(i * 37 + 5), static_cast<std::uint8_t>(250 - i * 11),
            static_cast<std::uint8_t>(i * 91)};
}

// 16-bit samples round to the nearest 8-bit value; fewer bits are scaled up exactly.
inline std::uint8_t toEight(std::uint32_t value, int depth) {
    if (depth == 16) {
        return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
    }
    return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
}

inline Built build(const PngCase& c) {
    Built b;
    PngImage image;
    image.width = c.width;
    image.height = c.height;
    image.colour = c.colour;
    image.bitDepth = c.depth;
    image.interlaced = c.interlaced;
    const int channels = channelsOf(c.colour);
    const std::uint32_t max = (1u << c.depth) - 1;
    if (c.colour == PngColour::Palette) {
        for (std::size_t i = 0; i <= max; ++i) {
            b.palette.push_back(paletteEntry(i));
        }
        image.palette = b.palette;
        if (c.transparency) {
            for (std::size_t i = 0; i < b.palette.size() && i < 7; ++i) {
                image.paletteAlpha.push_back(static_cast<std::uint8_t>(i * 40));
            }
        }
    } else if (c.transparency) {
        // The colour of a pixel that is in the picture.
        image.transparent = std::array<std::uint16_t, 3>{};
        for (int ch = 0; ch < std::min(channels, 3); ++ch) {
            (*image.transparent)[static_cast<std::size_t>(ch)] =
                static_cast<std::uint16_t>(c.sample(5, 3, ch, max));
        }
    }
    const auto channelCount = static_cast<std::size_t>(channels);
    const auto depth = static_cast<std::size_t>(c.depth);
    const std::size_t stride = (static_cast<std::size_t>(c.width) * channelCount * depth + 7) / 8;
    image.rows.assign(stride * static_cast<std::size_t>(c.height), 0);
    for (int y = 0; y < c.height; ++y) {
        std::uint8_t* row = image.rows.data() + static_cast<std::size_t>(y) * stride;
        std::size_t bit = 0;
        for (int x = 0; x < c.width; ++x) {
            for (int ch = 0; ch < channels; ++ch, bit += depth) {
                const std::uint32_t v = c.sample(x, y, ch, max);
                b.samples.push_back(v);
                if (c.depth == 16) {
                    row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                    row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
                } else {
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - depth - bit % 8));
                }
            }
            const std::uint32_t* s = b.samples.data() + b.samples.size() - channelCount;
            switch (c.colour) {
            case PngColour::Grey:
            case PngColour::GreyAlpha:
                b.expected.insert(b.expected.end(), 3, toEight(s[0], c.depth));
                break;
            case PngColour::Palette:
                b.expected.insert(b.expected.end(), b.palette[s[0]].begin(), b.palette[s[0]].end());
                break;
            default:
                for (int ch = 0; ch < 3; ++ch) {
                    b.expected.push_back(toEight(s[ch], c.depth));
                }
            }
        }
    }
    b.file = encodePng(image);
    return b;
}

// Every kind of PNG file the reader takes, small ones.
inline std::vector<PngCase> decodeCases() {
    const std::pair<PngColour, std::vector<int>> kinds[] = {
        {PngColour::Grey, {1, 2, 4, 8, 16}}, {PngColour::GreyAlpha, {8, 16}},
        {PngColour::Palette, {1, 2, 4, 8}},  {PngColour::Rgb, {8, 16}},
        {PngColour::Rgba, {8, 16}},
    };
    std::vector<PngCase> cases;
    for (const auto& [colour, depths] : kinds) {
        for (const int depth : depths) {
            for (const bool interlaced : {false, true}) {
                PngCase c;
                c.name =
                    colourName(colour) + std::to_string(depth) + (interlaced ? "Interlaced" : "");
                c.colour = colour;
                c.depth = depth;
                c.interlaced = interlaced;
                cases.push_back(c);
            }
        }
    }
    // Transparency is dropped with the alpha channel; the colours stay.
    cases.push_back({"Palette8WithAlphas", PngColour::Palette, 8, false, 13, 11, true});
    cases.push_back({"Palette2WithAlphasInterlaced", PngColour::Palette, 2, true, 13, 11, true});
    cases.push_back({"Grey8WithTransparentGrey", PngColour::Grey, 8, false, 13, 11, true});
    cases.push_back({"Grey2WithTransparentGrey", PngColour::Grey, 2, false, 13, 11, true});
    cases.push_back({"Rgb16WithTransparentColour", PngColour::Rgb, 16, false, 13, 11, true});
    // Interlaced pictures smaller than a pass's step leave passes empty.
    cases.push_back({"Rgb8Interlaced1x1", PngColour::Rgb, 8, true, 1, 1});
    cases.push_back({"Grey1Interlaced3x2", PngColour::Grey, 1, true, 3, 2});
    cases.push_back({"Rgba16Interlaced9x1", PngColour::Rgba, 16, true, 9, 1});
    cases.push_back({"Rgb8OneColumn", PngColour::Rgb, 8, false, 1, 40});
    return cases;
}

// The reader's two ways of inflating the rows: in one go with libdeflate (the
// default, for every file of these tests) and as the rows come with zlib (the
// way of files beyond kPngInflateInOneGo). Every test of pictures and faults
// runs both.
struct Inflation {
    const char* name;
    std::uint64_t oneGoUpTo;
};

inline constexpr Inflation kInflations[] = {{"InOneGo", kPngInflateInOneGo}, {"AsRowsCome", 0}};

inline void PrintTo(const Inflation& i, std::ostream* os) {
    *os << i.name;
}

// ------------------------------------------------------------ damaged files

inline constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline std::uint32_t be32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

inline void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// Where the first chunk of `type` starts (its length field).
inline std::size_t findChunk(const Bytes& png, const char* type) {
    std::size_t at = sizeof kSignature;
    while (at + 12 <= png.size()) {
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) {
            return at;
        }
        at += 12 + be32(png, at);
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Gives the chunk at `at` the CRC of its type and data, if the file holds it whole.
inline void fixCrc(Bytes& png, std::size_t at) {
    const std::uint32_t length = be32(png, at);
    if (at + 12 + static_cast<std::size_t>(length) > png.size()) {
        return;
    }
    const auto crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
    putBe32(png, at + 8 + length, static_cast<std::uint32_t>(crc));
}

inline void fixAllCrcs(Bytes& png) {
    std::size_t at = sizeof kSignature;
    while (at + 12 <= png.size()) {
        fixCrc(png, at);
        at += 12 + static_cast<std::size_t>(be32(png, at));
    }
}

inline Bytes chunk(const char* type, const Bytes& data) {
    // Length, type, data and CRC in one allocation.
    Bytes out(12 + data.size(), 0);
    putBe32(out, 0, static_cast<std::uint32_t>(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), out.begin() + 8);
    fixCrc(out, 0);
    return out;
}

inline Bytes pngOf(const std::vector<Bytes>& chunks) {
    Bytes out(std::begin(kSignature), std::end(kSignature));
    for (const Bytes& c : chunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// IHDR data: width, height, bit depth, colour type, compression, filter, interlace.
inline Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                  std::uint8_t colour) {
    Bytes data(13, 0);
    putBe32(data, 0, width);
    putBe32(data, 4, height);
    data[8] = depth;
    data[9] = colour;
    return chunk("IHDR", data);
}

// IDAT of rows that each start with the filter byte `filter`.
inline Bytes idatOfRows(std::size_t rows, std::size_t rowBytes, std::uint8_t filter) {
    Bytes raw(rows * (rowBytes + 1), 0x40);
    for (std::size_t y = 0; y < rows; ++y) {
        raw[y * (rowBytes + 1)] = filter;
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    return chunk("IDAT", packed);
}

// A valid 13x11 RGB file: IHDR at 8 (data at 16: width, 20: height, 24: depth,
// 25: colour type, 26: compression, 27: filter, 28: interlace), then IDAT, IEND.
inline Bytes validPng() {
    return build({"base", PngColour::Rgb, 8}).file;
}

inline Bytes patchedIhdr(std::size_t offset, std::uint32_t value, int bytes) {
    Bytes png = validPng();
    if (bytes == 4) {
        putBe32(png, 16 + offset, value);
    } else {
        png[16 + offset] = static_cast<std::uint8_t>(value);
    }
    fixCrc(png, 8);
    return png;
}

inline Bytes patched(Bytes png, std::size_t at, std::uint8_t xorWith) {
    png[at] ^= xorWith;
    return png;
}

inline Bytes cut(Bytes png, std::size_t size) {
    png.resize(size);
    return png;
}

struct MalformedCase {
    std::string name;
    Bytes file;
};

inline void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// Sizes the reader must refuse from the header alone.
inline std::vector<MalformedCase> sizeCases() {
    Bytes huge = patchedIhdr(0, 60000, 4);
    putBe32(huge, 20, 60000);
    fixCrc(huge, 8);
    Bytes beyondData = patchedIhdr(0, 10000, 4);
    putBe32(beyondData, 20, 10000);
    fixCrc(beyondData, 8);
    return {
        {"WidthAboveJpegLimit", patchedIhdr(0, 65501, 4)},
        {"HeightAboveJpegLimit", patchedIhdr(4, 65501, 4)},
        {"HugeDimensionsTinyData", huge},
        {"DimensionsBeyondCompressedData", beyondData},
    };
}

// The file with the data of its IDAT chunks cut anew into chunks of at most
// `size` bytes (0: one chunk), each followed by `between` when it is given.
inline Bytes rechunked(const Bytes& png, std::size_t size, const Bytes& between = {}) {
    Bytes rows;
    std::vector<Bytes> chunks;
    std::size_t at = sizeof kSignature;
    std::size_t firstIdat = 0;
    while (at + 12 <= png.size()) {
        const std::size_t length = be32(png, at);
        const Bytes whole(png.begin() + static_cast<std::ptrdiff_t>(at),
                          png.begin() + static_cast<std::ptrdiff_t>(at + 12 + length));
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            rows.insert(rows.end(), whole.begin() + 8, whole.end() - 4);
            firstIdat = firstIdat == 0 ? chunks.size() + 1 : firstIdat;
        } else {
            chunks.push_back(whole);
        }
        at += 12 + length;
    }
    std::vector<Bytes> pieces;
    for (std::size_t from = 0; from < rows.size(); from += size == 0 ? rows.size() : size) {
        const std::size_t n = size == 0 ? rows.size() : std::min(size, rows.size() - from);
        pieces.push_back(
            chunk("IDAT", Bytes(rows.begin() + static_cast<std::ptrdiff_t>(from),
                                rows.begin() + static_cast<std::ptrdiff_t>(from + n))));
        if (!between.empty() && from + n < rows.size()) {
            pieces.push_back(between);
        }
    }
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(firstIdat - 1), pieces.begin(),
                  pieces.end());
    return pngOf(chunks);
}

// A zlib stream of `raw`.
inline Bytes zlibOf(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    return packed;
}

} // namespace vantrel::image::test
