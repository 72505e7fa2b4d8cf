// SPDX-License-Identifier: MIT
#include "bmp_builder.h"
#include "image/bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

using test::BmpLayout;
using test::buildBmp;
using test::put16;
using test::put32;
using test::Rgb;
using test::storeRows;

using Bytes = std::vector<std::uint8_t>;

// Standard BMP compression codes, as stored at offset 30.
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitfields = 3;
constexpr std::uint32_t kAlphaBitfields = 6;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
// Three different channel values, so a swapped channel order shows up as a wrong colour.
constexpr Rgb kOdd{12, 34, 56};

// Turns an expected pixel list into the R, G, B byte order that Picture::rgb is compared in.
Bytes flatten(const std::vector<Rgb>& pixels) {
    Bytes out;
    for (const Rgb& p : pixels) {
        out.insert(out.end(), {p.r, p.g, p.b});
    }
    return out;
}

struct DecodeCase {
    std::string name;
    Bytes file;
    int width = 0;
    int height = 0;
    std::vector<Rgb> expected; // top row first
};

// Lets gtest print a failing case by name instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// The case name becomes the test's suffix, so names must be unique and hold only letters and
// digits.
std::string caseName(const testing::TestParamInfo<DecodeCase>& info) {
    return info.param.name;
}

// A 3x2 picture: red, green, blue over white, black and an odd colour. Each format
// stores the six pixels through `value`, given the pixel's number 0..5.
DecodeCase threeByTwo(std::string name, BmpLayout layout, bool topDown,
                      const std::function<std::uint32_t(std::size_t)>& value,
                      std::vector<Rgb> expected = {kRed, kGreen, kBlue, kWhite, kBlack, kOdd}) {
    // Pixel number y * 3 + x counts from the top-left corner, which matches the expected list read
    // top row first.
    layout.width = 3;
    layout.height = topDown ? -2 : 2;
    layout.pixels = storeRows(3, 2, layout.bitCount, topDown, [&](int x, int y) {
        return value(static_cast<std::size_t>(y * 3 + x));
    });
    return {std::move(name), buildBmp(layout), 3, 2, std::move(expected)};
}

std::uint32_t packed(const Rgb& c) {
    // 0xRRGGBB, the word storeRows expects at 24 bits and the low three bytes of a plain 32-bit
    // pixel.
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

const std::vector<Rgb> kSix{kRed, kGreen, kBlue, kWhite, kBlack, kOdd};

std::uint32_t rgb24(std::size_t i) {
    return packed(kSix[i]);
}

// Width, height and pixels are left for threeByTwo or the caller to set.
BmpLayout makeLayout(std::uint32_t headerSize, std::uint16_t bitCount,
                     std::uint32_t compression = 0, std::vector<std::uint32_t> masks = {},
                     std::vector<Rgb> palette = {}) {
    BmpLayout s;
    s.headerSize = headerSize;
    s.bitCount = bitCount;
    s.compression = compression;
    s.masks = std::move(masks);
    s.palette = std::move(palette);
    return s;
}

std::vector<DecodeCase> decodeCases() {
    // 5-bit levels 31, 16 and 8 scale to 255, 132 and 66; 6-bit 63 and 32 to 255 and 130.
    const auto word555 = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return r << 10 | g << 5 | b;
    };
    const std::vector<std::uint32_t> pixels555{word555(31, 0, 0), word555(0, 31, 0),
                                               word555(0, 0, 31), word555(31, 31, 31),
                                               word555(0, 0, 0),  word555(16, 8, 31)};
    // The expected values show rounding to nearest: 16 * 255 / 31 is 131.6 and reads as 132, not
    // 131.
    const std::vector<Rgb> expected555{kRed, kGreen, kBlue, kWhite, kBlack, {132, 66, 255}};
    const auto word565 = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return r << 11 | g << 5 | b;
    };
    const std::vector<std::uint32_t> pixels565{word565(31, 0, 0), word565(0, 63, 0),
                                               word565(0, 0, 31), word565(31, 63, 31),
                                               word565(0, 0, 0),  word565(16, 32, 8)};
    const std::vector<Rgb> expected565{kRed, kGreen, kBlue, kWhite, kBlack, {132, 130, 66}};
    const std::vector<std::uint32_t> masks565{0xF800, 0x07E0, 0x001F};
    const std::vector<std::uint32_t> masks555{0x7C00, 0x03E0, 0x001F};
    // 10 bits per channel; 512 of 1023 scales to 128.
    const auto word1010 = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return r << 20 | g << 10 | b;
    };
    const std::vector<std::uint32_t> pixels1010{word1010(1023, 0, 0), word1010(0, 1023, 0),
                                                word1010(0, 0, 1023), word1010(1023, 1023, 1023),
                                                word1010(0, 0, 0),    word1010(512, 0, 1023)};
    const std::vector<Rgb> expected1010{kRed, kGreen, kBlue, kWhite, kBlack, {128, 0, 255}};
    const std::vector<std::uint32_t> standard32{0x00FF0000, 0x0000FF00, 0x000000FF};

    const auto with555 = [&](std::size_t i) { return pixels555[i]; };
    const auto with565 = [&](std::size_t i) { return pixels565[i]; };
    // The fourth byte is set to 0xAB, so a reader that took it as colour or alpha would change the
    // result.
    const auto xbgr = [](std::size_t i) { return 0xAB000000u | rgb24(i); };
    // With palette kSix, index i gives colour i, so the default expected list applies.
    const auto index = [](std::size_t i) { return static_cast<std::uint32_t>(i); };

    std::vector<DecodeCase> cases{
        threeByTwo("Info40Bgr24", makeLayout(40, 24), false, rgb24),
        threeByTwo("Info40Bgr24TopDown", makeLayout(40, 24), true, rgb24),
        threeByTwo("Core12Bgr24", makeLayout(12, 24), false, rgb24),
        threeByTwo("Os2V2Header64Bgr24", makeLayout(64, 24), false, rgb24),
        threeByTwo("V4Header108Bgr24", makeLayout(108, 24), false, rgb24),
        threeByTwo("V5Header124Bgr24TopDown", makeLayout(124, 24), true, rgb24),
        threeByTwo("Info40Bgrx32IgnoresFourthByte", makeLayout(40, 32), false, xbgr),
        threeByTwo("Info40Bitfields32Standard", makeLayout(40, 32, kBitfields, standard32), false,
                   xbgr),
        threeByTwo(
            "Info40Bitfields32TenBitChannels",
            makeLayout(40, 32, kBitfields, {0x3FF00000, 0x000FFC00, 0x000003FF}), false,
            [&](std::size_t i) { return pixels1010[i]; }, expected1010),
        threeByTwo(
            "Info40AlphaBitfields32",
            makeLayout(40, 32, kAlphaBitfields, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
            false, xbgr),
        threeByTwo("V3Header56Bitfields32WithAlphaMask",
                   makeLayout(56, 32, kBitfields, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}),
                   false, xbgr),
        threeByTwo("V5Header124Bitfields32RgbxOrder",
                   makeLayout(124, 32, kBitfields, {0x000000FF, 0x0000FF00, 0x00FF0000}), false,
                   [](std::size_t i) {
                       // With red in the low byte, the word holds R in bits 0 to 7 and B in bits
                       // 16 to 23. The junk top byte is 0xCD.
                       const Rgb& c = kSix[i];
                       return 0xCD000000u | static_cast<std::uint32_t>(c.b) << 16 |
                              static_cast<std::uint32_t>(c.g) << 8 | c.r;
                   }),
        threeByTwo("V5Header124Bgrx32IgnoresMasksWithoutBitfields",
                   makeLayout(124, 32, 0, {0x000000FF, 0x0000FF00, 0x00FF0000}), false, xbgr),
        threeByTwo("Info40Rgb16Default555", makeLayout(40, 16), false, with555, expected555),
        threeByTwo("Info40Rgb16Default555TopDown", makeLayout(40, 16), true, with555, expected555),
        threeByTwo("Info40Bitfields16As565", makeLayout(40, 16, kBitfields, masks565), false,
                   with565, expected565),
        threeByTwo("V2Header52Bitfields16As565", makeLayout(52, 16, kBitfields, masks565), false,
                   with565, expected565),
        threeByTwo("V4Header108Bitfields16As555", makeLayout(108, 16, kBitfields, masks555), false,
                   with555, expected555),
        threeByTwo("Info40Palette8", makeLayout(40, 8, 0, {}, kSix), false, index),
        threeByTwo("Info40Palette8TopDown", makeLayout(40, 8, 0, {}, kSix), true, index),
        threeByTwo("Core12Palette8ThreeByteEntries", makeLayout(12, 8, 0, {}, kSix), false, index),
        threeByTwo("Os2V2Header64Palette8", makeLayout(64, 8, 0, {}, kSix), false, index),
        threeByTwo("V5Header124Palette8", makeLayout(124, 8, 0, {}, kSix), false, index),
        threeByTwo("Info40Palette4", makeLayout(40, 4, 0, {}, kSix), false, index),
        threeByTwo("Core12Palette4", makeLayout(12, 4, 0, {}, kSix), false, index),
        threeByTwo("Info40Palette1", makeLayout(40, 1, 0, {}, {kOdd, kWhite}), false,
                   [](std::size_t i) { return static_cast<std::uint32_t>(i % 2); },
                   {kOdd, kWhite, kOdd, kWhite, kOdd, kWhite}),
    };

    // Ten 1-bit pixels per row cross a byte boundary.
    BmpLayout wide = makeLayout(40, 1, 0, {}, {kBlue, kWhite});
    // Rows of ten 1-bit pixels need two bytes each, so x = 8 and x = 9 fall into the second byte.
    wide.width = 10;
    wide.height = 2;
    // One pixel in four is white, and the pattern shifts by row. Row 0 sets x = 0, 4, 8; row 1
    // sets x = 1, 5, 9.
    const auto bit = [](int x, int y) { return static_cast<std::uint32_t>((x * 3 + y) % 4 == 0); };
    wide.pixels = storeRows(10, 2, 1, false, bit);
    std::vector<Rgb> wideExpected;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x) {
            wideExpected.push_back(bit(x, y) ? kWhite : kBlue);
        }
    }
    cases.push_back({"Info40Palette1CrossesByte", buildBmp(wide), 10, 2, wideExpected});
    return cases;
}

class BmpDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(BmpDecode, GivesExpectedPixels) {
    const DecodeCase& c = GetParam();
    Picture picture;
    std::string error;
    // The error text is printed only if decoding fails.
    ASSERT_TRUE(readBmp(c.file, picture, &error)) << error;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.rgb, flatten(c.expected));
}

// The Palettes and RunLength suites below add further cases to the same test.
INSTANTIATE_TEST_SUITE_P(Variants, BmpDecode, testing::ValuesIn(decodeCases()), caseName);

// Palettes that hold fewer colours than the indices can reach: missing entries read as black.
std::vector<DecodeCase> paletteCases() {
    std::vector<DecodeCase> cases;
    const auto index = [](std::size_t i) { return static_cast<std::uint32_t>(i); };

    BmpLayout used = makeLayout(40, 8, 0, {}, {kRed, kGreen, kBlue, kWhite});
    // Index 1 is the last entry read. Pixels 2 to 5 point past it and read black.
    used.colorsUsed = 2; // entries 2 and 3 are present but not part of the palette
    cases.push_back(threeByTwo("ColorsUsedLimitsPalette", used, false, index,
                               {kRed, kGreen, kBlack, kBlack, kBlack, kBlack}));

    BmpLayout cut = makeLayout(40, 8, 0, {}, {kRed, kGreen, kBlue, kWhite});
    // The palette ends where the pixel data starts, so only four entries are read and pixels 4 and
    // 5 read black.
    cut.colorsUsed = 200; // but the pixel data starts after four entries
    cases.push_back(threeByTwo("PixelOffsetCutsPalette", cut, false, index,
                               {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}));

    BmpLayout tooMany = makeLayout(40, 4, 0, {}, {kRed, kGreen, kBlue, kWhite, kBlack, kOdd});
    // Six entries lie before the pixels and all six are read, so every index finds its colour.
    tooMany.colorsUsed = 300; // more than 4 bits can index
    cases.push_back(threeByTwo("ColorsUsedAboveBitDepth", tooMany, false, index, kSix));

    cases.push_back(
        threeByTwo("IndexBeyondPalette8", makeLayout(40, 8, 0, {}, {kRed, kGreen}), false,
                   [](std::size_t i) { return i == 4 ? 255u : static_cast<std::uint32_t>(i % 2); },
                   {kRed, kGreen, kRed, kGreen, kBlack, kGreen}));
    cases.push_back(
        threeByTwo("IndexBeyondPalette4", makeLayout(40, 4, 0, {}, {kRed, kGreen, kBlue}), false,
                   [](std::size_t i) { return i == 0 ? 15u : static_cast<std::uint32_t>(i % 3); },
                   {kBlack, kGreen, kBlue, kRed, kGreen, kBlue}));
    cases.push_back(threeByTwo("SingleColourPalette1", makeLayout(40, 1, 0, {}, {kOdd}), false,
                               [](std::size_t i) { return static_cast<std::uint32_t>(i % 2); },
                               {kOdd, kBlack, kOdd, kBlack, kOdd, kBlack}));
    // No palette at all, so every index reads black.
    cases.push_back(threeByTwo("EmptyPalette8", makeLayout(40, 8), false, index,
                               {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}));
    // Three 3-byte entries after a 12-byte header; indices 3 to 5 read black.
    cases.push_back(threeByTwo("ShortCorePalette", makeLayout(12, 8, 0, {}, {kRed, kGreen, kBlue}),
                               false, index, {kRed, kGreen, kBlue, kBlack, kBlack, kBlack}));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Palettes, BmpDecode, testing::ValuesIn(paletteCases()), caseName);

// Run-length pictures are 4x3 with palette entry 0 a dark grey, so pixels the data never
// reaches (black) differ from pixels set to index 0.
constexpr Rgb kGrey{9, 9, 9};
// Index 1 is red, 2 green and 3 blue.
const std::vector<Rgb> kRlePalette{kGrey, kRed, kGreen, kBlue};

DecodeCase rle(std::string name, std::uint32_t compression, Bytes data, std::vector<Rgb> expected,
               bool topDown = false, int width = 4) {
    // RLE8 goes with 8 bits and RLE4 with 4. The size field holds exactly the run data's length.
    BmpLayout s = makeLayout(40, compression == kRle8 ? 8 : 4, compression, {}, kRlePalette);
    s.width = width;
    s.height = topDown ? -3 : 3;
    s.sizeImage = static_cast<std::uint32_t>(data.size());
    s.pixels = std::move(data);
    return {std::move(name), buildBmp(s), width, 3, std::move(expected)};
}

std::vector<DecodeCase> rleCases() {
    // Expected lists run top row first, but the data fills the bottom row first unless topDown.
    // Example, Rle8RunsAndEndOfLine: (4, 1) makes the bottom row red, (0, 0) ends the line. (2, 2)
    // and (2, 3) give G G b b. The absolute run (0, 4) of 1, 2, 3, 0 gives r G b g on the top row,
    // and (0, 1) ends the bitmap.
    const Rgb g = kGrey, r = kRed, G = kGreen, b = kBlue, k = kBlack;
    return {
        rle("Rle8RunsAndEndOfLine", kRle8, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 0, 4, 1, 2, 3, 0, 0, 1},
            {r, G, b, g, G, G, b, b, r, r, r, r}),
        rle("Rle8AbsoluteOddCountIsPadded", kRle8, {0, 3, 1, 2, 3, 0, 1, 1, 0, 1},
            {k, k, k, k, k, k, k, k, r, G, b, r}),
        rle("Rle8DeltaSkipsPixels", kRle8, {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
            {k, k, k, k, k, k, k, G, r, k, k, k}),
        rle("Rle8EndOfBitmapLeavesRestBlack", kRle8, {2, 3, 0, 1, 4, 1},
            {k, k, k, k, k, k, k, k, b, b, k, k}),
        rle("Rle8RowFilledThenEndOfLine", kRle8, {4, 1, 0, 0, 1, 2, 0, 1},
            {k, k, k, k, G, k, k, k, r, r, r, r}),
        rle("Rle8IndexBeyondPaletteIsBlack", kRle8, {1, 1, 1, 7, 1, 1, 1, 200, 0, 1},
            {k, k, k, k, k, k, k, k, r, k, r, k}),
        rle("Rle8DataEndsWithoutEndOfBitmap", kRle8, {4, 2}, {k, k, k, k, k, k, k, k, G, G, G, G}),
        rle("Rle8TopDown", kRle8, {4, 1, 0, 0, 4, 2, 0, 1}, {r, r, r, r, G, G, G, G, k, k, k, k},
            true),
        rle("Rle4RunsAlternateNibbles", kRle4, {4, 0x12, 0, 0, 4, 0x33, 0, 0, 3, 0x20, 0, 1},
            {G, g, G, k, b, b, b, b, r, G, r, G}),
        rle("Rle4AbsoluteOddByteCountIsPadded", kRle4,
            {0, 5, 0x12, 0x31, 0x20, 0, 0, 0, 1, 0x30, 0, 1},
            {k, k, k, k, k, b, k, k, k, k, r, G, b, r, G}, false, 5),
        rle("Rle4RunCountsTheSpareNibbleOfAnOddRow", kRle4, {4, 0x12, 0, 0, 0, 4, 0x31, 0x20, 0, 1},
            {k, k, k, b, r, G, r, G, r}, false, 3),
        rle("Rle4DeltaAndEndOfBitmap", kRle4, {1, 0x10, 0, 2, 1, 2, 2, 0x22, 0, 1, 4, 0x11},
            {k, k, G, G, k, k, k, k, r, k, k, k}),
        rle("Rle8DeltaToTheLastRowsEnd", kRle8, {1, 1, 0, 2, 3, 2, 0, 1},
            {k, k, k, k, k, k, k, k, r, k, k, k}),
        rle("Rle8LineEndsAfterTheLastRow", kRle8, {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0, 0, 1},
            {b, b, b, b, G, G, G, G, r, r, r, r}),
    };
}

// Each rle case holds a 4x3 picture unless it gives its own width.
INSTANTIATE_TEST_SUITE_P(RunLength, BmpDecode, testing::ValuesIn(rleCases()), caseName);

// The same picture stored bottom-up and top-down decodes the same, top row first.
class BmpRowOrder : public testing::TestWithParam<int> {};

TEST_P(BmpRowOrder, BottomUpAndTopDownAgree) {
    const int bitCount = GetParam();
    constexpr int kWidth = 7;
    constexpr int kHeight = 5;
    // At 24 bits, v times 0x030507 gives each pixel distinct channels. The largest, 34 * 0x030507,
    // still fits in 24 bits.
    const auto value = [&](int x, int y) -> std::uint32_t {
        const auto v = static_cast<std::uint32_t>(y * kWidth + x);
        return bitCount == 24 ? v * 0x030507 : v;
    };
    std::vector<Rgb> palette;
    for (int i = 0; i < 256; ++i) {
        // Entry i is (i, 255 - i, 7), so every index 0 to 34 reads as a different colour.
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    }
    std::vector<Rgb> expected;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t v = value(x, y);
            expected.push_back(bitCount == 24 ? Rgb{static_cast<std::uint8_t>(v >> 16),
                                                    static_cast<std::uint8_t>(v >> 8),
                                                    static_cast<std::uint8_t>(v)}
                                              : palette[v]);
        }
    }

    // The same expected pixels are checked against both row orders.
    for (const bool topDown : {false, true}) {
        BmpLayout s = makeLayout(40, static_cast<std::uint16_t>(bitCount));
        if (bitCount == 8) {
            s.palette = palette;
        }
        s.width = kWidth;
        s.height = topDown ? -kHeight : kHeight;
        s.pixels = storeRows(kWidth, kHeight, bitCount, topDown, value);
        Picture picture;
        std::string error;
        ASSERT_TRUE(readBmp(buildBmp(s), picture, &error)) << error;
        EXPECT_EQ(picture.height, kHeight);
        EXPECT_EQ(picture.rgb, flatten(expected)) << (topDown ? "top-down" : "bottom-up");
    }
}

INSTANTIATE_TEST_SUITE_P(BitDepths, BmpRowOrder, testing::Values(8, 24));

struct EngineRowsCase {
    int width;
    bool topDown;
};

void PrintTo(const EngineRowsCase& c, std::ostream* os) {
    *os << c.width << (c.topDown ? " top-down" : " bottom-up");
}

// The game's engine writes its 24-bit screenshots with rows of exactly width x
// 3 bytes. Wherever the width is not a multiple of 4, such a file is shorter
// than a padded one; both must give the same picture, and a padded file must
// read as it always has.
class BmpEngineRows : public testing::TestWithParam<EngineRowsCase> {};

TEST_P(BmpEngineRows, UnpaddedAndPaddedGiveTheSamePicture) {
    // Fixed seed 5, so both files carry the same pixels.
    const auto [width, topDown] = GetParam();
    constexpr int kHeight = 7;
    const Bytes padded = test::noisyBmp(width, kHeight, 5, true, topDown);
    const Bytes unpadded = test::noisyBmp(width, kHeight, 5, false, topDown);
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    // 54 is the 14-byte file header plus the 40-byte header, with no palette. Width 5 gives 15 * 7
    // = 105 bytes; padded would be 16 * 7.
    ASSERT_EQ(unpadded.size() - 54, rowBytes * kHeight);

    Picture fromPadded, fromUnpadded;
    std::string error;
    ASSERT_TRUE(readBmp(padded, fromPadded, &error)) << error;
    ASSERT_TRUE(readBmp(unpadded, fromUnpadded, &error)) << error;
    EXPECT_EQ(fromUnpadded.width, width);
    EXPECT_EQ(fromUnpadded.height, kHeight);
    EXPECT_TRUE(fromUnpadded.rgb == fromPadded.rgb);

    // The rows where they lie, as the band reader finds them.
    for (const Bytes* file : {&padded, &unpadded}) {
        BmpRowPlace place;
        // Only the first 54 bytes and the file's length are given, so the stride has to follow
        // from the length. Width 1366 gives 4098 unpadded and 4100 padded.
        ASSERT_TRUE(bmpRowPlace(std::span(*file).first(54), file->size(), place));
        EXPECT_EQ(place.stride, file == &unpadded ? rowBytes : (rowBytes + 3) / 4 * 4);
        EXPECT_EQ(place.topDown, topDown);
    }
    // Cut by one byte, neither layout fits.
    Picture picture;
    // A byte short of the unpadded length is also short of the padded one, since padding only adds
    // bytes.
    EXPECT_FALSE(readBmp(Bytes(unpadded.begin(), unpadded.end() - 1), picture, &error));
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpEngineRows,
                         testing::Values(EngineRowsCase{1, false}, EngineRowsCase{2, false},
                                         EngineRowsCase{3, false}, EngineRowsCase{5, true},
                                         EngineRowsCase{1365, false}, EngineRowsCase{1366, false},
                                         EngineRowsCase{1366, true}, EngineRowsCase{1920, false}),
                         [](const testing::TestParamInfo<EngineRowsCase>& row) {
                             // Widths 1, 2, 3, 5, 1365 and 1366 leave their rows short of a
                             // multiple of 4 bytes. Width 1920 gives 5760 bytes, already a
                             // multiple, so both files are the same.
                             return std::to_string(row.param.width) +
                                    (row.param.topDown ? "TopDown" : "BottomUp");
                         });

TEST(BmpReader, EmptyFileIsEmptyPicture) {
    // The picture starts filled, so the test shows an empty input clears it rather than leaving it
    // untouched.
    Picture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    ASSERT_TRUE(readBmp({}, picture, &error)) << error;
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
    EXPECT_TRUE(picture.rgb.empty());
}

TEST(BmpReader, ZeroHeightIsEmptyPicture) {
    // Height stays 0 and there are no pixel bytes.
    BmpLayout s = makeLayout(40, 24);
    s.width = 5;
    Picture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    ASSERT_TRUE(readBmp(buildBmp(s), picture, &error)) << error;
    EXPECT_TRUE(picture.empty());
    EXPECT_TRUE(picture.rgb.empty());
}

TEST(BmpReader, ReusedPictureHoldsOnlyTheNewImage) {
    BmpLayout big = makeLayout(40, 24);
    big.width = 40;
    big.height = 30;
    // The first picture is far larger, so leftover bytes would show if rgb were not resized to 3 *
    // 2 * 3 = 18.
    big.pixels = storeRows(40, 30, 24, false, [](int x, int y) {
        return 0x10203u * static_cast<std::uint32_t>(x + y);
    });
    const DecodeCase small = threeByTwo("small", makeLayout(40, 24), false, rgb24);

    Picture picture;
    ASSERT_TRUE(readBmp(buildBmp(big), picture));
    ASSERT_TRUE(readBmp(small.file, picture));
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.rgb, flatten(kSix));
}

struct MalformedCase {
    std::string name;
    Bytes file;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// A valid 3x2 24-bit file with a 40-byte header: offsets 2 file size, 10 pixel offset,
// 14 header size, 18 width, 22 height, 26 planes, 28 bit count, 30 compression,
// 34 image size, 46 colours used.
Bytes validFile(std::uint32_t headerSize = 40, std::uint16_t bitCount = 24,
                std::uint32_t compression = 0, std::vector<std::uint32_t> masks = {}) {
    // Every pixel is black. Offsets in the comment above assume the default 40-byte header.
    return threeByTwo("", makeLayout(headerSize, bitCount, compression, std::move(masks)), false,
                      [](int) { return 0u; })
        .file;
}

// Takes the file by value, so each case patches its own copy.
Bytes patched32(Bytes file, std::size_t at, std::uint32_t value) {
    put32(file, at, value);
    return file;
}

Bytes patched16(Bytes file, std::size_t at, std::uint16_t value) {
    put16(file, at, value);
    return file;
}

Bytes truncated(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

std::vector<MalformedCase> malformedCases() {
    const Bytes base = validFile();
    const auto size = static_cast<std::uint32_t>(base.size());

    BmpLayout rleLayout = makeLayout(40, 8, kRle8, {}, kRlePalette);
    rleLayout.width = 4;
    rleLayout.height = 3;
    // (4, 1) fills the bottom row and (0, 1) ends the bitmap. This is the valid base for the
    // run-length faults below.
    rleLayout.pixels = {4, 1, 0, 1};
    rleLayout.sizeImage = 4;
    const Bytes rleFile = buildBmp(rleLayout);
    // Enough full runs to cover the width, so only the size itself is at fault.
    BmpLayout tooWide = rleLayout;
    tooWide.width = 70000;
    tooWide.height = 1;
    tooWide.pixels.clear();
    // 280 runs of 255 make 71400 pixels, at least the 70000 width.
    for (int run = 0; run < 280; ++run) {
        tooWide.pixels.insert(tooWide.pixels.end(), {255, 1});
    }
    tooWide.pixels.insert(tooWide.pixels.end(), {0, 1});
    tooWide.sizeImage = static_cast<std::uint32_t>(tooWide.pixels.size());
    BmpLayout noData = rleLayout;
    noData.pixels.clear();
    // Unlike Rle8DataEndsWithoutEndOfBitmap, there is not a single data byte.
    noData.sizeImage = 0;
    // Damaged run-length data, which used to be shown with black holes.
    const auto rle = [&](std::uint32_t compression, Bytes data) {
        BmpLayout layout = rleLayout;
        layout.compression = compression;
        layout.bitCount = compression == kRle8 ? 8 : 4;
        layout.sizeImage = static_cast<std::uint32_t>(data.size());
        layout.pixels = std::move(data);
        return buildBmp(layout);
    };

    // Three masks follow the 40-byte header at offsets 54, 58 and 62, and the pixels start at 66.
    const Bytes bitfields = validFile(40, 16, kBitfields, {0xF800, 0x07E0, 0x001F});
    Bytes twoLetters = base;
    // The file now starts with 'B' and 'A'.
    twoLetters[1] = 'A';

    return {
        {"TooShortForFileHeader", truncated(base, 10)},
        {"TooShortForHeaderSize", truncated(base, 16)},
        {"WrongSignature", twoLetters},
        {"UnknownHeaderSize", patched32(base, 14, 20)},
        {"HeaderLongerThanFile", truncated(validFile(124), 100)},
        {"PixelOffsetPastEnd", patched32(base, 10, size + 1)},
        {"PixelOffsetInsideHeader", patched32(base, 10, 30)},
        {"PixelDataTruncated", truncated(base, base.size() - 7)},
        {"HeightLiesAboutPixelData", patched32(base, 22, 100)},
        {"HugeDimensionsSmallFile", patched32(patched32(base, 18, 100000), 22, 100000)},
        {"RowSizeOverflow",
         patched16(patched32(patched32(base, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), 28, 32)},
        {"NegativeWidth", patched32(base, 18, static_cast<std::uint32_t>(-3))},
        {"MostNegativeHeight", patched32(base, 22, 0x80000000)},
        {"ZeroPlanes", patched16(base, 26, 0)},
        {"TwoPlanes", patched16(base, 26, 2)},
        {"BitDepthZero", patched16(base, 28, 0)},
        {"BitDepthTwo", patched16(base, 28, 2)},
        {"BitDepthSeven", patched16(base, 28, 7)},
        {"UnknownCompression", patched32(base, 30, 9)},
        {"JpegCompression", patched32(base, 30, 4)},
        {"PngCompression", patched32(base, 30, 5)},
        {"Rle8At24Bits", patched32(base, 30, kRle8)},
        {"Rle4At8Bits", patched32(rleFile, 30, kRle4)},
        {"BitfieldsAt24Bits", patched32(base, 30, kBitfields)},
        {"Os2HuffmanCompression", validFile(64, 1, 3)},
        {"Os2Rle24Compression", validFile(64, 24, 4)},
        {"BitfieldMasksMissing", truncated(bitfields, 60)},
        {"PixelOffsetOverlapsMasks", patched32(bitfields, 10, 54)},
        {"NonContiguousMask", patched32(bitfields, 54, 0xF00F)},
        {"MaskWiderThanPixel", patched32(bitfields, 54, 0x1F800)},
        {"RleImageSizePastEnd", patched32(rleFile, 34, 1000)},
        {"RleDimensionsBeyondData", patched32(patched32(rleFile, 18, 30000), 22, 30000)},
        {"RleWithoutData", buildBmp(noData)},
        {"RleWiderThanAnyJpeg", buildBmp(tooWide)},
        {"Rle8RunPastRowEnd", rle(kRle8, {6, 1, 0, 0, 1, 2, 0, 1})},
        {"Rle8RunAfterFullRow", rle(kRle8, {4, 1, 1, 2, 0, 1})},
        {"Rle4RunPastRowEnd", rle(kRle4, {9, 0x13, 0, 1})},
        {"Rle8LiteralPastRowEnd", rle(kRle8, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1})},
        {"Rle4LiteralPastRowEnd", rle(kRle4, {0, 5, 0x12, 0x31, 0x20, 0, 0, 1})},
        {"Rle8DeltaPastRowEnd", rle(kRle8, {2, 1, 0, 2, 3, 0, 0, 1})},
        {"Rle8DeltaPastLastRow", rle(kRle8, {0, 2, 0, 4, 0, 1})},
        {"Rle8RunPastLastRow", rle(kRle8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1})},
    };
}

class BmpMalformed : public testing::TestWithParam<MalformedCase> {};

// Each malformed file must fail with a reason. Pixel contents after a failure are not checked.
TEST_P(BmpMalformed, IsRejectedWithReason) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(readBmp(GetParam().file, picture, &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, BmpMalformed, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& row) {
                             return row.param.name;
                         });

// Random damage to valid files of every kind must give a consistent picture or a reason,
// never a crash or an oversized allocation.
TEST(BmpReader, SurvivesMutatedFiles) {
    std::vector<Bytes> seeds;
    // Seeds are every case built by the three decode lists, valid and palette-limited alike.
    for (const auto& cases : {decodeCases(), paletteCases(), rleCases()}) {
        for (const DecodeCase& c : cases) {
            seeds.push_back(c.file);
        }
    }
    // A fixed seed makes every run mutate the same bytes, so a failure repeats.
    std::mt19937 random(2004);
    constexpr int kMutationsPerFile = 600;
    int accepted = 0;
    int rejected = 0;
    for (const Bytes& seed : seeds) {
        for (int n = 0; n < kMutationsPerFile; ++n) {
            Bytes file = seed;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // Mostly hit the headers, where the sizes and offsets live.
                const std::size_t limit =
                    random() % 4 != 0 ? std::min<std::size_t>(file.size(), 80) : file.size();
                file[random() % limit] = static_cast<std::uint8_t>(random());
            }
            if (random() % 8 == 0) {
                // One file in eight is also cut to a random shorter length, from 0 up to one byte
                // short.
                file.resize(random() % file.size());
            }
            Picture picture;
            std::string error;
            if (readBmp(file, picture, &error)) {
                ++accepted;
                ASSERT_GE(picture.width, 0);
                ASSERT_GE(picture.height, 0);
                // An accepted picture must hold exactly width * height pixels, three bytes each.
                ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) *
                                                  static_cast<std::size_t>(picture.height) * 3);
            } else {
                ++rejected;
                ASSERT_FALSE(error.empty());
            }
        }
    }
    // Both outcomes must occur, or the mutations did not exercise the reader.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 0);
}

} // namespace
} // namespace vantrel::image
