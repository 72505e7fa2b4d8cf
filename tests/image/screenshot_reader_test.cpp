// SPDX-License-Identifier: MIT
#include "bmp_builder.h"
#include "image/screenshot_reader.h"
#include "png-writer/png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One 2x1 picture, red then blue, stored both ways.
const Bytes kRedBlue{255, 0, 0, 0, 0, 255};

// Red at x = 0 and blue at x = 1 as 24-bit BMP rows, stored bottom-up (the `false`), so the
// decoded bytes must equal kRedBlue.
Bytes redBlueBmp() {
    test::BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels =
        test::storeRows(2, 1, 24, false, [](int x, int) { return x == 0 ? 0xFF0000u : 0x0000FFu; });
    return test::buildBmp(layout);
}

// The same two pixels as an 8-bit RGB PNG, taking kRedBlue as its single row.
Bytes redBluePng() {
    return tools::encodeRgbPng(2, 1, kRedBlue);
}

// Keeps the first `size` bytes, to cut a file inside its signature or header.
Bytes head(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

// Puts one format's signature in front of another format's whole file, for the cases with mixed
// signatures.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `read` is whether readScreenshot must accept the file; `expected` holds the RGB bytes it must
// then give, three per pixel.
struct SignatureCase {
    std::string name;
    Bytes file;
    bool read = false;
    Bytes expected{}; // the pixels when read
};

void PrintTo(const SignatureCase& c, std::ostream* os) {
    *os << c.name;
}

class ScreenshotSignature : public testing::TestWithParam<SignatureCase> {};

TEST_P(ScreenshotSignature, DecidesTheFormat) {
    const SignatureCase& c = GetParam();
    // Starts from a 1x1 picture with content, so an accepted file must replace it; for EmptyFile
    // the stale 3 bytes would fail both checks below.
    Picture picture{1, 1, {9, 9, 9}};
    std::string error;
    ASSERT_EQ(readScreenshot(c.file, picture, &error), c.read) << error;
    if (c.read) {
        EXPECT_EQ(picture.rgb, c.expected);
        // Width and height must agree with the bytes: the 2x1 cases give 2 * 1 * 3 = 6.
        EXPECT_EQ(picture.width * picture.height * 3, static_cast<int>(c.expected.size()));
    } else {
        // A refused file must say why through `error`.
        EXPECT_FALSE(error.empty());
    }
}

// PngSignatureCut keeps 7 of the 8 signature bytes; the mixed cases must fail, so the body has to
// parse as the format its signature names.
INSTANTIATE_TEST_SUITE_P(
    Files, ScreenshotSignature,
    testing::Values(
        SignatureCase{"Bmp", redBlueBmp(), true, kRedBlue},
        SignatureCase{"Png", redBluePng(), true, kRedBlue},
        // A 0-byte file is an empty picture, which becomes a 0-byte JPEG.
        SignatureCase{"EmptyFile", {}, true, {}},
        SignatureCase{"PngSignatureCut", head(redBluePng(), 7), false},
        SignatureCase{"OnlyB", {'B'}, false},
        SignatureCase{"Gif", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0}, false},
        SignatureCase{"Jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, false},
        SignatureCase{"PngSignatureWithBmpBody", concat(head(redBluePng(), 8), redBlueBmp()),
                      false},
        SignatureCase{"BmpSignatureWithPngBody", concat({'B', 'M'}, redBluePng()), false},
        SignatureCase{
            "TextStartingWithBm", {'B', 'M', 'W', ' ', 'r', 'e', 'a', 'd', 'm', 'e'}, false}),
    [](const testing::TestParamInfo<SignatureCase>& row) { return row.param.name; });

struct SizeCase {
    std::string name;
    Bytes file;
    std::uint64_t expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

// A negative height gives top-down rows: storeRows takes the absolute height and the top-down
// flag. Depths up to 8 get a full palette of 1 << bitCount entries, and each pixel's value is x ^
// y. `headerSize` 12 gives the core header and 124 the V5 header.
Bytes bmpOf(int width, int height, int bitCount, std::uint32_t headerSize = 40) {
    test::BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = width;
    layout.height = height;
    layout.bitCount = static_cast<std::uint16_t>(bitCount);
    if (bitCount <= 8) {
        layout.palette.assign(std::size_t{1} << bitCount, test::Rgb{10, 20, 30});
    }
    layout.pixels = test::storeRows(width, height < 0 ? -height : height, bitCount, height < 0,
                                    [](int x, int y) { return static_cast<std::uint32_t>(x ^ y); });
    return test::buildBmp(layout);
}

// A 5x3 PNG whose samples are all 0x40. Rows hold (5 * channels * bitDepth + 7) / 8 bytes: Grey at
// depth 2 gives 17 / 8 = 2 bytes per row, and Rgba at depth 16 gives 320 bits, or 40 bytes per
// row.
Bytes pngOf(tools::PngColour colour, int bitDepth, bool interlaced) {
    tools::PngImage image;
    image.width = 5;
    image.height = 3;
    image.colour = colour;
    image.bitDepth = bitDepth;
    image.interlaced = interlaced;
    const int channels = colour == tools::PngColour::Rgba ? 4 : 1;
    image.rows.assign(static_cast<std::size_t>((5 * channels * bitDepth + 7) / 8) * 3, 0x40);
    if (colour == tools::PngColour::Palette) {
        image.palette.assign(std::size_t{1} << bitDepth, {1, 2, 3});
    }
    return tools::encodePng(image);
}

// Room for a picture is made from what its header says before it is decoded:
// a size read wrongly would let pictures outgrow the memory that encoders may
// hold, or hold back files that fit.
class DecodedSize : public testing::TestWithParam<SizeCase> {};

// Cases with size 0 are only checked by decodedSize. Otherwise a full read must give exactly that
// many bytes, three per pixel whatever the source, so 16-bit RGBA at 5x3 gives 45.
TEST_P(DecodedSize, IsWhatDecodingGives) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(decodedSize(c.file), c.expected);
    Picture picture;
    if (c.expected > 0) {
        ASSERT_TRUE(readScreenshot(c.file, picture));
        EXPECT_EQ(picture.rgb.size(), c.expected);
    }
}

// CoreHeaderHas16BitFields uses width 300, more than one byte holds, so both bytes of the field
// are read; WiderThanAJpegHolds must come out as 0.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodedSize,
    testing::Values(
        SizeCase{"BottomUpBmp", bmpOf(7, 5, 24), 7 * 5 * 3},
        SizeCase{"TopDownBmpHasNegativeHeight", bmpOf(7, -5, 24), 7 * 5 * 3},
        SizeCase{"CoreHeaderHas16BitFields", bmpOf(300, 2, 24, 12), 300 * 2 * 3},
        SizeCase{"PaletteBmp", bmpOf(9, 4, 4), 9 * 4 * 3},
        SizeCase{"V5HeaderBmp", bmpOf(6, 6, 32, 124), 6 * 6 * 3},
        SizeCase{"RgbPng", redBluePng(), 2 * 1 * 3},
        SizeCase{"InterlacedGreyPng", pngOf(tools::PngColour::Grey, 2, true), 5 * 3 * 3},
        SizeCase{"RgbaPng16Bit", pngOf(tools::PngColour::Rgba, 16, false), 5 * 3 * 3},
        SizeCase{"EmptyFile", {}, 0}, SizeCase{"BmpHeaderCut", head(redBlueBmp(), 20), 0},
        SizeCase{"PngHeaderChunkCut", head(redBluePng(), 20), 0},
        SizeCase{"WiderThanAJpegHolds", bmpOf(70000, 1, 24), 0},
        SizeCase{"NotAScreenshot", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0}, 0}),
    [](const testing::TestParamInfo<SizeCase>& row) { return row.param.name; });

} // namespace
} // namespace vantrel::image
