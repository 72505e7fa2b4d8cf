// SPDX-License-Identifier: MIT
// Writes the fuzz targets' first inputs, each a small well-formed file of one
// kind the readers take, made by the same builders as the tests' fixtures:
//
//     make-fuzz-seeds FOLDER     fills FOLDER/bmp, FOLDER/png and FOLDER/ini

#include "image/bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/png_reader.h"
#include "png-writer/png_writer.h"
#include "settings/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::image::test::BmpLayout;
using vantrel::image::test::buildBmp;
using vantrel::image::test::Rgb;
using vantrel::image::test::storeRows;
using vantrel::tools::PngColour;
using vantrel::tools::PngImage;
using Bytes = std::vector<std::uint8_t>;

// Writes the fuzz targets' starting inputs into three subfolders: BMP files that cover many header
// sizes, bit depths, row orders, masks and run-length data; PNGs that cover every colour type at
// several depths, interlaced or not; and settings files both as the program saves them and as
// hand-edited. Every picture is 7 by 5, and its pixel values all come from `pattern`. BMP and PNG
// seeds are decoded by the program's own reader before they are written. The first seed that fails
// to read or write ends the run with exit status 1.
constexpr int kWidth = 7;
constexpr int kHeight = 5;

bool save(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Only the flush result is checked; a failed open or write has already set the stream's error
    // state, so this one test catches all three.
    if (!out.flush()) {
        std::fprintf(stderr, "make-fuzz-seeds: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

// Lets the picture writers pass their byte vectors to the string_view overload unchanged.
bool save(const fs::path& file, const Bytes& bytes) {
    return save(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A seed the reader refuses would start the fuzzer off on the wrong path.
bool saveReadable(const fs::path& file, const Bytes& bytes,
                  bool (*read)(std::span<const std::uint8_t>, vantrel::image::Picture&,
                               std::string*)) {
    vantrel::image::Picture picture;
    std::string error;
    // A read that reports success but yields an empty picture is refused too.
    if (!read(bytes, picture, &error) || picture.empty()) {
        std::fprintf(stderr, "make-fuzz-seeds: %s does not read: %s\n", file.c_str(),
                     error.c_str());
        return false;
    }
    return save(file, bytes);
}

// A pattern with some of every value a pixel of `bits` can take.
std::uint32_t pattern(int x, int y, int bits) {
    // For example, x=2, y=1 at 4 bits gives 74+101+26 = 201, masked to 9. At 32 bits the product
    // adds v shifted by 0, 8, 16 and 24 bits, so every byte varies; the branch also avoids 1u <<
    // 32, which C++ leaves undefined.
    const auto v = static_cast<std::uint32_t>(x * 37 + y * 101 + x * y * 13);
    return bits >= 32 ? v * 0x01010101u : v & ((1u << bits) - 1);
}

std::vector<Rgb> palette(std::size_t entries) {
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < entries; ++i) {
        // An even ramp from 0 to 255: with 16 entries, entry 1 is 17. The guard avoids dividing by
        // zero when there is a single entry.
        const auto v = static_cast<std::uint8_t>(i * 255 / (entries > 1 ? entries - 1 : 1));
        colours.push_back(
            {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2)});
    }
    return colours;
}

BmpLayout rows(std::uint32_t headerSize, std::uint16_t bitCount, bool topDown = false) {
    BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = kWidth;
    // A negative height marks a top-down BMP, and storeRows is given the same flag so the row
    // order matches.
    layout.height = topDown ? -kHeight : kHeight;
    layout.bitCount = bitCount;
    if (bitCount <= 8) {
        // A full palette of 2^bitCount entries, so every index the pattern can produce has a
        // colour.
        layout.palette = palette(std::size_t{1} << bitCount);
    }
    layout.pixels = storeRows(kWidth, kHeight, bitCount, topDown,
                              [&](int x, int y) { return pattern(x, y, bitCount); });
    return layout;
}

BmpLayout runLength(std::uint16_t bitCount, Bytes data) {
    BmpLayout layout;
    layout.width = kWidth;
    layout.height = kHeight;
    layout.bitCount = bitCount;
    // Compression 1 is RLE8 and 2 is RLE4. sizeImage carries the data length, which cannot be
    // derived from the width and height for run-length data.
    layout.compression = bitCount == 8 ? 1 : 2;
    layout.palette = palette(bitCount == 8 ? 16 : 8);
    layout.sizeImage = static_cast<std::uint32_t>(data.size());
    layout.pixels = std::move(data);
    return layout;
}

BmpLayout masked(std::uint32_t headerSize, std::uint16_t bitCount, std::uint32_t compression,
                 std::vector<std::uint32_t> masks) {
    // Starts from uncompressed rows and then swaps in the bitfield compression (3, or 6 for alpha)
    // and its three or four masks.
    BmpLayout layout = rows(headerSize, bitCount);
    layout.compression = compression;
    layout.masks = std::move(masks);
    return layout;
}

bool writeBmpSeeds(const fs::path& folder) {
    BmpLayout shortPalette = rows(40, 8);
    // Only five palette entries are declared through colorsUsed, while the 8-bit pattern indexes
    // up to 255; the seed is kept only if readBmp still accepts it.
    shortPalette.palette.resize(5);
    shortPalette.colorsUsed = 5;
    const std::vector<std::pair<const char*, BmpLayout>> seeds{
        {"rgb24", rows(40, 24)},
        {"rgb24-top-down", rows(40, 24, true)},
        {"rgb32", rows(40, 32)},
        {"rgb16-555", rows(40, 16)},
        {"mono", rows(40, 1)},
        {"indexed4", rows(40, 4)},
        {"indexed8", rows(40, 8)},
        {"indexed8-short-palette", shortPalette},
        {"core-indexed8", rows(12, 8)},
        {"core-rgb24", rows(12, 24)},
        {"os2-indexed4", rows(64, 4)},
        {"v4-rgb24", rows(108, 24, true)},
        {"v5-rgb24", rows(124, 24)},
        {"bitfields16-565", masked(40, 16, 3, {0xF800, 0x07E0, 0x001F})},
        {"bitfields32-v3", masked(56, 32, 3, {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000})},
        {"alpha-bitfields32", masked(40, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})},
        {"bitfields16-v2", masked(52, 16, 3, {0x7C00, 0x03E0, 0x001F})},
        // Runs, end of line, a literal run, a delta, end of bitmap.
        {"rle8", runLength(8, {3, 1, 4, 2, 0, 0, 0, 3, 5, 6, 7, 0, 0, 2, 1, 1, 2, 9, 0, 0, 0, 1})},
        {"rle4",
         runLength(4, {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 2, 1, 1, 1, 0x77, 0, 1})},
    };
    for (const auto& [name, layout] : seeds) {
        // Stops at the first layout the reader refuses, so no partial set is taken for a complete
        // one.
        if (!saveReadable(folder / (std::string(name) + ".bmp"), buildBmp(layout),
                          &vantrel::image::readBmp)) {
            return false;
        }
    }
    return true;
}

int channels(PngColour colour) {
    switch (colour) {
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    default:
        // Grey and Palette both fall through to one sample per pixel.
        return 1;
    }
}

PngImage png(PngColour colour, int bitDepth, bool interlaced = false) {
    PngImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.colour = colour;
    image.bitDepth = bitDepth;
    image.interlaced = interlaced;
    const int samples = kWidth * channels(colour);
    const auto depth = static_cast<std::size_t>(bitDepth);
    // Rows are padded to whole bytes: 7 one-bit grey samples need 1 byte, and 21 eight-bit RGB
    // samples need 21.
    const std::size_t stride = (static_cast<std::size_t>(samples) * depth + 7) / 8;
    // The rows start zeroed because sub-byte samples are OR-ed into place.
    image.rows.assign(stride * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int s = 0; s < samples; ++s) {
            const std::uint32_t v = pattern(s, y, bitDepth);
            const std::size_t bit = static_cast<std::size_t>(s) * depth;
            std::uint8_t* at = image.rows.data() + static_cast<std::size_t>(y) * stride + bit / 8;
            // Sixteen-bit samples are stored big-endian, the most significant byte first.
            if (bitDepth == 16) {
                at[0] = static_cast<std::uint8_t>(v >> 8);
                at[1] = static_cast<std::uint8_t>(v);
            } else {
                *at |= static_cast<std::uint8_t>(v << (8 - depth - bit % 8));
            }
        }
    }
    if (colour == PngColour::Palette) {
        // One palette entry for each index the bit depth allows.
        for (const Rgb& c : palette(std::size_t{1} << bitDepth)) {
            image.palette.push_back({c.r, c.g, c.b});
        }
    }
    return image;
}

bool writePngSeeds(const fs::path& folder) {
    PngImage paletteAlpha = png(PngColour::Palette, 4);
    // Alpha values for the first three palette entries only; the remaining entries keep their
    // default.
    paletteAlpha.paletteAlpha = {0, 128, 255};
    PngImage greyKey = png(PngColour::Grey, 8);
    // 37 is pattern(1, 0), so the transparent grey key actually occurs in the picture.
    greyKey.transparent = std::array<std::uint16_t, 3>{37, 0, 0};
    PngImage rgbKey = png(PngColour::Rgb, 16, true);
    rgbKey.transparent = std::array<std::uint16_t, 3>{1, 2, 3};
    const std::vector<std::pair<const char*, PngImage>> seeds{
        {"grey1", png(PngColour::Grey, 1)},
        {"grey2-interlaced", png(PngColour::Grey, 2, true)},
        {"grey4", png(PngColour::Grey, 4)},
        {"grey8-transparent", greyKey},
        {"grey16", png(PngColour::Grey, 16)},
        {"grey-alpha8", png(PngColour::GreyAlpha, 8)},
        {"grey-alpha16-interlaced", png(PngColour::GreyAlpha, 16, true)},
        {"palette1", png(PngColour::Palette, 1)},
        {"palette2", png(PngColour::Palette, 2)},
        {"palette4-alpha", paletteAlpha},
        {"palette8-interlaced", png(PngColour::Palette, 8, true)},
        {"rgb8", png(PngColour::Rgb, 8)},
        {"rgb8-interlaced", png(PngColour::Rgb, 8, true)},
        {"rgb16-transparent-interlaced", rgbKey},
        {"rgba8", png(PngColour::Rgba, 8)},
        {"rgba16", png(PngColour::Rgba, 16)},
    };
    for (const auto& [name, image] : seeds) {
        if (!saveReadable(folder / (std::string(name) + ".png"), vantrel::tools::encodePng(image),
                          &vantrel::image::readPng)) {
            return false;
        }
    }
    return true;
}

// A file as the program saves it, with LF line ends.
constexpr std::string_view kSaved = "[Settings]\n"
                                    "UT 2004 Folder=/home/player/ut2004\n"
                                    "Screenshot Folder=/home/player/shots\n"
                                    "Timer=250\n"
                                    "Compression=25\n"
                                    "Minimized=0\n"
                                    "Convert=1\n"
                                    "Convertmove=0\n"
                                    "move=0\n"
                                    "disable=0\n"
                                    "firstrun=0\n";

// What editors and people make of it.
constexpr std::string_view kHandEdited = "; tuned by hand\r\n"
                                         "[Other]\r\n"
                                         "Timer=9\r\n"
                                         "\r\n"
                                         "[ settings ]\r\n"
                                         "  ut 2004 folder = \"C:\\Games\\UT2004\" \r\n"
                                         "Timer=0x1F4\n"
                                         "Compression=$64\r"
                                         "MINIMIZED=true\r\r\n"
                                         "Convert=-1\n"
                                         "convertMOVE=x10\n"
                                         "move=+0\n"
                                         "disable=0\n"
                                         "[Settings]\n"
                                         "firstrun=2147483648";

// Every action flag is 0, Timer and Compression are extreme values with Compression written in
// hex, and lines end with a bare CR.
constexpr std::string_view kNoAction = "[Settings]\r"
                                       "Convert=0\r"
                                       "Convertmove=0\r"
                                       "move=0\r"
                                       "disable=0\r"
                                       "Timer=-2147483648\r"
                                       "Compression=0XFFFFFFFF\r";

bool writeIniSeeds(const fs::path& folder) {
    using vantrel::settings::ByteOrder;
    using vantrel::settings::utf8ToUtf16;
    const std::string saved(kSaved);
    std::string crlf;
    for (const char c : saved) {
        // Gives the same saved text with CRLF line ends.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    const std::vector<std::pair<const char*, std::string>> seeds{
        {"saved", saved},
        {"saved-crlf", crlf},
        {"hand-edited", std::string(kHandEdited)},
        {"no-action", std::string(kNoAction)},
        {"utf8-mark", "\xEF\xBB\xBF" + std::string(kHandEdited)},
        {"utf16-little-endian",
         "\xFF\xFE" + utf8ToUtf16("[Settings]\r\nUT 2004 Folder=C:\\Spiele\\\xC3\x9C"
                                  "2004\r\n"
                                  "Timer=500\r\n",
                                  ByteOrder::LittleEndian)},
        {"utf16-big-endian", "\xFE\xFF" + utf8ToUtf16(saved, ByteOrder::BigEndian)},
    };
    // Settings seeds are written without a read-back check; any bytes are a valid input for the
    // settings reader.
    for (const auto& [name, text] : seeds) {
        if (!save(folder / (std::string(name) + ".ini"), text)) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 marks a usage error, and 1 marks a failure to make a folder or a seed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    for (const char* kind : {"bmp", "png", "ini"}) {
        // The error_code overload reports failure without throwing, so the message below can name
        // the folder.
        fs::create_directories(root / kind, ec);
        if (ec) {
            std::fprintf(stderr, "make-fuzz-seeds: cannot make %s\n", (root / kind).c_str());
            return 1;
        }
    }
    // && short-circuits, so a failed writer skips the kinds after it.
    return writeBmpSeeds(root / "bmp") && writePngSeeds(root / "png") && writeIniSeeds(root / "ini")
               ? 0
               : 1;
}
