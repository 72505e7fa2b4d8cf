// SPDX-License-Identifier: MIT
// PngRowBands: the rows of a PNG file a band at a time, as the encoder takes
// them, against readPng's picture of the same file.

#include "image/jpeg_writer.h"
#include "image/png_reader.h"
#include "png_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::image {
namespace {

using namespace test;

using BandRow = std::tuple<PngCase, Inflation>;

std::string bandRowName(const testing::TestParamInfo<BandRow>& row) {
    return std::get<0>(row.param).name + "_" + std::get<1>(row.param).name;
}

// Every kind of file readPng takes, and pictures of several bands: a band
// and one row, exactly two bands, one row, 16-bit rows (reduced through a row
// of their own) and a screenshot.
std::vector<PngCase> bandCases() {
    std::vector<PngCase> cases = decodeCases();
    cases.push_back({"Rgb8Of129Rows", PngColour::Rgb, 8, false, 61, 129});
    cases.push_back({"Rgb8Of128Rows", PngColour::Rgb, 8, false, 23, 128});
    cases.push_back({"Rgb8OneRow", PngColour::Rgb, 8, false, 300, 1});
    cases.push_back({"Rgb16Of150Rows", PngColour::Rgb, 16, false, 33, 150});
    cases.push_back({"Rgba16Of70Rows", PngColour::Rgba, 16, false, 19, 70});
    cases.push_back({"Grey1Of200Rows", PngColour::Grey, 1, false, 45, 200});
    cases.push_back({"Palette4WithAlphasOf100Rows", PngColour::Palette, 4, false, 27, 100, true});
    cases.push_back({"ScreenRgb8", PngColour::Rgb, 8, false, 1920, 1080, false, noisyGradient});
    return cases;
}

// Every row the bands give, one band after the other as the encoder asks
// for them, into one picture.
bool readBands(PngRowBands& bands, Picture& picture, int rowsPerBand = kRowsPerBand) {
    picture.width = bands.width();
    picture.height = bands.height();
    const auto rowBytes = static_cast<std::size_t>(bands.width()) * 3;
    picture.rgb.assign(rowBytes * static_cast<std::size_t>(bands.height()), 0);
    std::array<const std::uint8_t*, kRowsPerBand> rows{};
    for (int first = 0; first < bands.height(); first += rowsPerBand) {
        const int count = std::min(rowsPerBand, bands.height() - first);
        if (!bands.band(first, count, rows.data())) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            std::memcpy(picture.rgb.data() + static_cast<std::size_t>(first + i) * rowBytes,
                        rows[static_cast<std::size_t>(i)], rowBytes);
        }
    }
    return true;
}

class PngBands : public testing::TestWithParam<BandRow> {};

TEST_P(PngBands, GiveTheBytesAndJpegOfReadPng) {
    const auto& [png, inflation] = GetParam();
    const Built b = build(png);
    Picture whole;
    std::string error;
    ASSERT_TRUE(readPng(b.file, whole, &error, inflation.oneGoUpTo)) << error;

    // A buffer that held a larger file's bands.
    Bytes buffer(3 * 1000 * 1000, 0xAB);
    PngRowBands bands(buffer, inflation.oneGoUpTo);
    ASSERT_TRUE(bands.open(b.file, &error)) << error;
    EXPECT_EQ(bands.width(), png.width);
    EXPECT_EQ(bands.height(), png.height);
    if (png.interlaced) {
        // Every pass fills rows all over the picture.
        EXPECT_FALSE(bands.inBands());
        const std::uint8_t* rows[kRowsPerBand];
        EXPECT_FALSE(bands.band(0, std::min(png.height, kRowsPerBand), rows));
        EXPECT_FALSE(bands.error().empty());
        return;
    }
    ASSERT_TRUE(bands.inBands());
    Picture banded;
    ASSERT_TRUE(readBands(bands, banded)) << bands.error();
    EXPECT_EQ(banded.rgb, whole.rgb);
    EXPECT_EQ(banded.rgb, b.expected);
    EXPECT_EQ(buffer.size(), bands.bufferBytes());

    ASSERT_TRUE(bands.open(b.file, &error)) << error;
    Bytes fromBands;
    ASSERT_TRUE(encodeJpeg(bands.width(), bands.height(), false, bands, 75, fromBands, &error))
        << error;
    Bytes fromPicture;
    ASSERT_TRUE(encodeJpeg(whole, 75, fromPicture, &error)) << error;
    EXPECT_TRUE(fromBands == fromPicture);
}

INSTANTIATE_TEST_SUITE_P(Variants, PngBands,
                         testing::Combine(testing::ValuesIn(bandCases()),
                                          testing::ValuesIn(kInflations)),
                         bandRowName);

// What the buffer takes: a band of rows, a row of 16-bit pixels where the
// file has them, and, inflating in one go, the inflated rows and the
// compressed rows gathered from their chunks; nothing more.
TEST(PngRowBands, BufferHoldsABandAndTheRowsInflatedInOneGo) {
    const Built rgb8 = build({"rgb8", PngColour::Rgb, 8, false, 61, 150, false, noisyGradient});
    const Built rgb16 = build({"rgb16", PngColour::Rgb, 16, false, 61, 150, false, noisyGradient});
    const std::uint64_t band = kRowsPerBand * 61 * 3;
    const std::uint64_t inflated8 = 150 * (1 + 61 * 3);
    const std::uint64_t inflated16 = 150 * (1 + 61 * 6);
    const std::uint64_t wide = 61 * 8;
    // Rows in one chunk are inflated where they lie; rows in several are
    // gathered into the buffer first.
    const Bytes oneChunk = rechunked(rgb8.file, 0);
    const Bytes chunks = rechunked(rgb8.file, 500);
    const Bytes wideChunk = rechunked(rgb16.file, 0);
    std::uint64_t gathered = 0;
    for (std::size_t at = findChunk(chunks, "IDAT"); at < findChunk(chunks, "IEND");
         at += 12 + be32(chunks, at)) {
        gathered += be32(chunks, at);
    }
    ASSERT_GT(gathered, 1000u);
    struct Row {
        const char* name;
        const Bytes& file;
        std::uint64_t oneGoUpTo;
        std::uint64_t bytes;
    } rows[] = {
        {"8-bit, one chunk, in one go", oneChunk, kPngInflateInOneGo, band + inflated8},
        {"8-bit, chunks, in one go", chunks, kPngInflateInOneGo, band + gathered + inflated8},
        {"8-bit, as rows come", chunks, 0, band},
        {"8-bit, one go bound just below", oneChunk, inflated8 - 1, band},
        {"16-bit, in one go", wideChunk, kPngInflateInOneGo, band + wide + inflated16},
        {"16-bit, as rows come", wideChunk, 0, band + wide},
    };
    for (const Row& row : rows) {
        Bytes buffer;
        PngRowBands bands(buffer, row.oneGoUpTo);
        std::string error;
        ASSERT_TRUE(bands.open(row.file, &error)) << row.name << ": " << error;
        EXPECT_EQ(bands.bufferBytes(), row.bytes) << row.name;
        Picture picture;
        ASSERT_TRUE(readBands(bands, picture)) << row.name << ": " << bands.error();
        EXPECT_EQ(buffer.size(), row.bytes) << row.name;
    }
}

// Damage past the first rows shows in the band that reaches it: the bands
// before it are given, that one and every later one refused with a reason,
// and the JPEG is not made.
struct MidFileCase {
    std::string name;
    Bytes file;
};

void PrintTo(const MidFileCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<MidFileCase> midFileCases() {
    const Bytes whole = rechunked(
        build({"shot", PngColour::Rgb, 8, false, 90, 300, false, noisyGradient}).file, 2000);
    const std::size_t iend = findChunk(whole, "IEND");
    // The last IDAT chunk: its data holds the last rows.
    std::size_t last = findChunk(whole, "IDAT");
    while (last + 12 + be32(whole, last) < iend) {
        last += 12 + be32(whole, last);
    }
    Bytes brokenRows = patched(whole, last + 8 + be32(whole, last) / 2, 0x5A);
    fixCrc(brokenRows, last);
    return {
        {"CutInTheRows", cut(whole, whole.size() * 3 / 4)},
        {"BadCrcInLastIdat", patched(whole, last + 8 + be32(whole, last), 0x01)},
        {"DamagedLastRowsWithValidCrc", brokenRows},
        // Every row is there, but not the end.
        {"CutBeforeIend", cut(whole, iend)},
    };
}

class PngBandsMidFile : public testing::TestWithParam<std::tuple<MidFileCase, Inflation>> {};

TEST_P(PngBandsMidFile, FailsCleanlyInTheBandThatReachesIt) {
    const auto& [damaged, inflation] = GetParam();
    Bytes buffer;
    PngRowBands bands(buffer, inflation.oneGoUpTo);
    std::string error;
    ASSERT_TRUE(bands.open(damaged.file, &error)) << error;
    const std::uint8_t* rows[kRowsPerBand];
    ASSERT_TRUE(bands.band(0, kRowsPerBand, rows)) << bands.error();
    int first = kRowsPerBand;
    while (first < bands.height() &&
           bands.band(first, std::min(kRowsPerBand, bands.height() - first), rows)) {
        first += kRowsPerBand;
    }
    EXPECT_LT(first, bands.height()) << "every band was given";
    EXPECT_FALSE(bands.error().empty());
    // Once refused, always refused.
    EXPECT_FALSE(bands.band(first, std::min(kRowsPerBand, bands.height() - first), rows));

    ASSERT_TRUE(bands.open(damaged.file, &error)) << error;
    Bytes jpeg;
    EXPECT_FALSE(encodeJpeg(bands.width(), bands.height(), false, bands, 75, jpeg, &error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, PngBandsMidFile,
                         testing::Combine(testing::ValuesIn(midFileCases()),
                                          testing::ValuesIn(kInflations)),
                         [](const testing::TestParamInfo<std::tuple<MidFileCase, Inflation>>& row) {
                             return std::get<0>(row.param).name + "_" + std::get<1>(row.param).name;
                         });

// What readPng refuses from the header alone, open() refuses: its reason, no
// bands.
class PngBandsRefused : public testing::TestWithParam<MalformedCase> {};

TEST_P(PngBandsRefused, AtOpen) {
    Bytes buffer;
    PngRowBands bands(buffer);
    std::string error;
    Picture picture;
    std::string readError;
    EXPECT_FALSE(readPng(GetParam().file, picture, &readError));
    EXPECT_FALSE(bands.open(GetParam().file, &error));
    EXPECT_EQ(error, readError);
    EXPECT_EQ(bands.error(), error);
    EXPECT_EQ(bands.bufferBytes(), 0u);
    const std::uint8_t* rows[1];
    EXPECT_FALSE(bands.band(0, 1, rows));
    EXPECT_TRUE(buffer.empty());
}

std::vector<MalformedCase> headerFaults() {
    std::vector<MalformedCase> cases = sizeCases();
    cases.push_back({"NotAPng", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}});
    cases.push_back({"CutInIhdr", cut(validPng(), 20)});
    cases.push_back({"BadCrcInIhdr", patched(validPng(), 8 + 8 + 13, 0x01)});
    cases.push_back({"UnknownColourType", patchedIhdr(9, 5, 1)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, PngBandsRefused, testing::ValuesIn(headerFaults()),
                         [](const testing::TestParamInfo<MalformedCase>& row) {
                             return row.param.name;
                         });

// Bands come from the top, one after the other: anything else is refused,
// never answered with rows from elsewhere.
TEST(PngRowBands, OutOfOrderBandsAreRefused) {
    const Built b = build({"shot", PngColour::Rgb, 8, false, 20, 200});
    struct Row {
        const char* name;
        int first;
        int count;
    } rows[] = {
        {"skipping the first band", kRowsPerBand, kRowsPerBand},
        {"more rows than a band", 0, kRowsPerBand + 1},
        {"no rows", 0, 0},
        {"past the last row", 190, 20},
    };
    for (const Row& row : rows) {
        Bytes buffer;
        PngRowBands bands(buffer);
        ASSERT_TRUE(bands.open(b.file));
        const std::uint8_t* pointers[kRowsPerBand + 1];
        if (row.first == 190) {
            for (int first = 0; first < 190; first += 10) {
                ASSERT_TRUE(bands.band(first, 10, pointers)) << bands.error();
            }
        }
        EXPECT_FALSE(bands.band(row.first, row.count, pointers)) << row.name;
        EXPECT_FALSE(bands.error().empty()) << row.name;
    }
}

// Smaller bands than the encoder's, and one object opened on file after file
// with the same buffer, as the run keeps them.
TEST(PngRowBands, OneObjectServesFileAfterFile) {
    Bytes buffer;
    PngRowBands bands(buffer);
    for (const PngCase& c : bandCases()) {
        if (c.interlaced) {
            continue;
        }
        const Built b = build(c);
        std::string error;
        ASSERT_TRUE(bands.open(b.file, &error)) << c.name << ": " << error;
        Picture picture;
        ASSERT_TRUE(readBands(bands, picture, 7)) << c.name << ": " << bands.error();
        EXPECT_EQ(picture.rgb, b.expected) << c.name;
    }
}

} // namespace
} // namespace vantrel::image
