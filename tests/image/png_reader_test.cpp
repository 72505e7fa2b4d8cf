// SPDX-License-Identifier: MIT
#include "image/jpeg_writer.h"
#include "image/png_reader.h"
#include "png_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::image {
namespace {

using namespace test;

using DecodeRow = std::tuple<PngCase, Inflation>;

// Joins the case name and the inflation name with an underscore, so that each pair in the cross
// product gets its own test name.
std::string rowName(const std::string& name, const Inflation& inflation) {
    return name + "_" + inflation.name;
}

// Each test is given one PngCase and one Inflation, and the Combine below runs every case under
// every inflation.
class PngDecode : public testing::TestWithParam<DecodeRow> {};

TEST_P(PngDecode, GivesExpectedPixels) {
    const auto& [png, inflation] = GetParam();
    const Built b = build(png);
    // An empty file means the builder failed, so the test stops before readPng, where the failure
    // would look like a decode fault.
    ASSERT_FALSE(b.file.empty());
    // A reused picture that held a larger image.
    Picture picture{40, 40, Bytes(40 * 40 * 3, 0xAB)};
    std::string error;
    // The inflation's oneGoUpTo goes straight to readPng, and the reason is printed if it refuses.
    ASSERT_TRUE(readPng(b.file, picture, &error, inflation.oneGoUpTo)) << error;
    // Width, height and pixels are all compared, so any leftover of the earlier 40 by 40 picture
    // or its 0xAB bytes would fail here.
    EXPECT_EQ(picture.width, png.width);
    EXPECT_EQ(picture.height, png.height);
    EXPECT_EQ(picture.rgb, b.expected);
}

// Combine gives every pairing of a decode case with an inflation, and the lambda names each
// pairing.
INSTANTIATE_TEST_SUITE_P(Variants, PngDecode,
                         testing::Combine(testing::ValuesIn(decodeCases()),
                                          testing::ValuesIn(kInflations)),
                         [](const testing::TestParamInfo<DecodeRow>& row) {
                             return rowName(std::get<0>(row.param).name, std::get<1>(row.param));
                         });

// Files that are odd but hold their whole picture, each with the fault it
// guards against: an oddity must neither cost the picture nor make the two
// ways of inflating disagree.
struct OddCase {
    std::string name;
    // The whole PNG file, signature included.
    Bytes file;
    // The RGB bytes readPng must give for the file, three per pixel.
    Bytes expected;
};

// Lets gtest print a failing parameter by its name rather than as a dump of its bytes.
void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<OddCase> oddCases() {
    // Rows of 4 pixels, each row's filter byte 0.
    Bytes raw(3 * 13, 0x40);
    for (std::size_t y = 0; y < 3; ++y) {
        // The filter bytes sit at offsets 0, 13 and 26; the other bytes stay 0x40.
        raw[y * 13] = 0;
    }
    // The expected picture is the raw rows without their filter bytes: 4 by 3 pixels times 3
    // channels gives 36 bytes of 0x40.
    const Bytes flat(4 * 3 * 3, 0x40);
    Bytes extra = raw;
    // Fifty zero bytes after the last row give the zlib stream more data than the rows need.
    extra.insert(extra.end(), 50, 0);
    Bytes text = chunk("tEXt", {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', 0, 'x'});
    Bytes badText = text;
    // Flipping a bit of the chunk's last byte, its stored CRC, leaves the text intact but the CRC
    // wrong.
    badText.back() ^= 0x01;
    Bytes lyingText = text;
    putBe32(lyingText, 0, 0x7FFFFFF0u);
    // A single IDAT chunk holding the zlib stream of all three raw rows.
    const Bytes idat = chunk("IDAT", zlibOf(raw));
    const Built screen = build({"screen", PngColour::Rgb, 8, false, 97, 70, false, noisyGradient});
    Bytes trailing = validPng();
    // The three bytes come after the complete file, so the picture is the same as that of the
    // unaltered file.
    trailing.insert(trailing.end(), {'x', 'y', 'z'});
    return {
        // libpng writes 8 KiB chunks; others write one, or tiny ones.
        {"RowsInOneChunk", rechunked(screen.file, 0), screen.expected},
        {"RowsInChunksOf100Bytes", rechunked(screen.file, 100), screen.expected},
        {"EmptyChunksAmongTheRows", rechunked(screen.file, 1000, chunk("IDAT", {})),
         screen.expected},
        // Chunks besides the header, palette and rows are passed by unread.
        {"TextChunkWithBadCrc", pngOf({ihdr(4, 3, 8, 2), badText, idat, chunk("IEND", {})}), flat},
        {"TextChunkAmongTheRows", rechunked(screen.file, 1000, text), screen.expected},
        {"TextChunkAfterTheRowsWithBadCrc",
         pngOf({ihdr(4, 3, 8, 2), idat, badText, chunk("IEND", {})}), flat},
        {"UnknownAncillaryChunk",
         pngOf({ihdr(4, 3, 8, 2), chunk("vnTr", Bytes(300, 7)), idat, chunk("IEND", {})}), flat},
        // A palette is allowed, and unused, in an RGB file.
        {"PaletteInRgbFile",
         pngOf({ihdr(4, 3, 8, 2), chunk("PLTE", Bytes(6, 1)), idat, chunk("IEND", {})}), flat},
        // Inflating in one go finds more than the rows; zlib stops at the last row.
        {"CompressedDataBeyondTheRows",
         pngOf({ihdr(4, 3, 8, 2), chunk("IDAT", zlibOf(extra)), chunk("IEND", {})}), flat},
        {"BytesAfterTheEnd", trailing, build({"base", PngColour::Rgb, 8}).expected},
    };
}

class PngOdd : public testing::TestWithParam<std::tuple<OddCase, Inflation>> {};

TEST_P(PngOdd, GivesItsPicture) {
    const auto& [odd, inflation] = GetParam();
    // A default Picture here, since only the pixels are checked, not the replacing of an earlier
    // picture.
    Picture picture;
    std::string error;
    ASSERT_TRUE(readPng(odd.file, picture, &error, inflation.oneGoUpTo)) << error;
    EXPECT_EQ(picture.rgb, odd.expected);
}

INSTANTIATE_TEST_SUITE_P(Oddities, PngOdd,
                         testing::Combine(testing::ValuesIn(oddCases()),
                                          testing::ValuesIn(kInflations)),
                         [](const testing::TestParamInfo<std::tuple<OddCase, Inflation>>& row) {
                             return rowName(std::get<0>(row.param).name, std::get<1>(row.param));
                         });

std::vector<MalformedCase> malformedCases() {
    const Bytes base = validPng();
    // The offset of the IDAT chunk's length field. Its type follows at +4, its data at +8, and its
    // CRC at +8 plus the length.
    const std::size_t idat = findChunk(base, "IDAT");
    const std::size_t idatLength = be32(base, idat);
    // The first data byte is the start of the zlib header. Recomputing the CRC means the damage
    // reaches zlib instead of being caught by the CRC check.
    Bytes brokenZlib = patched(base, idat + 8, 0xFF);
    fixCrc(brokenZlib, idat);
    // A byte in the middle of the compressed data, with the CRC made to fit, so only inflating or
    // unfiltering can catch it.
    Bytes brokenRows = patched(base, idat + 8 + idatLength / 2, 0x10);
    fixCrc(brokenRows, idat);
    // Rows split over chunks, one of them damaged: the fault is in the middle.
    const Bytes split = rechunked(build({"split", PngColour::Rgb, 8, false, 61, 90}).file, 500);
    // The second IDAT starts after the first chunk's 12 bytes of length, type and CRC plus its 500
    // data bytes.
    const std::size_t second = findChunk(split, "IDAT") + 12 + 500;
    // Offset second + 8 + 500 is the second chunk's CRC, so the first chunk is still read before
    // the fault.
    const Bytes badCrcInLaterIdat = patched(split, second + 8 + 500, 0x01);

    // For BadCrcInIhdr, 8 + 8 + 13 is the signature, then IHDR's length and type, then its 13 data
    // bytes, which puts the patch on IHDR's CRC.
    std::vector<MalformedCase> cases = {
        {"NotAPng", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0}},
        {"EmptyFile", {}},
        {"CutInSignature", cut(base, 5)},
        {"SignatureOnly", cut(base, 8)},
        {"CutInIhdr", cut(base, 20)},
        {"CutInIdat", cut(base, idat + 8 + idatLength / 2)},
        {"CutBeforeIdatCrc", cut(base, idat + 8 + idatLength)},
        {"CutBeforeIend", cut(base, base.size() - 12)},
        {"BadCrcInIhdr", patched(base, 8 + 8 + 13, 0x01)},
        {"BadCrcInIdat", patched(base, idat + 8 + idatLength, 0x01)},
        {"CorruptedIdatData", patched(base, idat + 8 + idatLength / 2, 0x10)},
        {"BrokenZlibHeaderWithValidCrc", brokenZlib},
        {"CorruptedIdatDataWithValidCrc", brokenRows},
        {"BadCrcInLaterIdat", badCrcInLaterIdat},
        {"CutInLaterIdat", cut(split, second + 8 + 250)},
        {"IendWithData", pngOf({ihdr(4, 3, 8, 2), idatOfRows(3, 12, 0), chunk("IEND", {0})})},
        {"UnknownCriticalChunk",
         pngOf({ihdr(4, 3, 8, 2), chunk("VNTR", {1}), idatOfRows(3, 12, 0), chunk("IEND", {})})},
        {"ZeroWidth", patchedIhdr(0, 0, 4)},
        {"ZeroHeight", patchedIhdr(4, 0, 4)},
        {"WidthAbove2To31", patchedIhdr(0, 0x80000000u, 4)},
        {"FewerRowsThanHeight", patchedIhdr(4, 22, 4)},
        {"RgbAtFourBits", patchedIhdr(8, 4, 1)},
        {"BitDepthSeven", patchedIhdr(8, 7, 1)},
        {"UnknownColourType", patchedIhdr(9, 5, 1)},
        {"UnknownCompressionMethod", patchedIhdr(10, 1, 1)},
        {"UnknownFilterMethod", patchedIhdr(11, 1, 1)},
        {"UnknownInterlaceMethod", patchedIhdr(12, 2, 1)},
        {"UnknownRowFilter", pngOf({ihdr(4, 3, 8, 2), idatOfRows(3, 12, 9), chunk("IEND", {})})},
        {"PaletteTypeWithoutPalette",
         pngOf({ihdr(4, 3, 8, 3), idatOfRows(3, 4, 0), chunk("IEND", {})})},
        {"NoImageData", pngOf({ihdr(4, 3, 8, 2), chunk("IEND", {})})},
        {"NoHeader", pngOf({idatOfRows(3, 12, 0), chunk("IEND", {})})},
    };
    // The size faults from the shared helpers join the list, so they are also run under every
    // inflation.
    for (MalformedCase& c : sizeCases()) {
        cases.push_back(std::move(c));
    }
    return cases;
}

using MalformedRow = std::tuple<MalformedCase, Inflation>;

class PngMalformed : public testing::TestWithParam<MalformedRow> {};

TEST_P(PngMalformed, IsRefusedWithReasonAndEmptyPicture) {
    const auto& [malformed, inflation] = GetParam();
    // The picture starts non-empty, so a refusal must also clear what the picture held before.
    Picture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    EXPECT_FALSE(readPng(malformed.file, picture, &error, inflation.oneGoUpTo));
    // A refusal must always come with a reason.
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.empty());
    EXPECT_TRUE(picture.rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, PngMalformed,
                         testing::Combine(testing::ValuesIn(malformedCases()),
                                          testing::ValuesIn(kInflations)),
                         [](const testing::TestParamInfo<MalformedRow>& row) {
                             return rowName(std::get<0>(row.param).name, std::get<1>(row.param));
                         });

// The bound on what the compressed rows can hold must not refuse the most
// compressible picture there is.
TEST(PngReader, FlatPictureAtBestCompressionIsRead) {
    PngImage image;
    image.width = 4000;
    image.height = 3000;
    // 4000 times 3000 times 3 is 36,000,000 zero bytes, an all-black picture.
    image.rows.assign(4000u * 3000u * 3u, 0);
    image.compressionLevel = 9;
    const Bytes file = encodePng(image);
    ASSERT_FALSE(file.empty());
    Picture picture;
    std::string error;
    ASSERT_TRUE(readPng(file, picture, &error))
        << error << " (file of " << file.size() << " bytes)";
    EXPECT_EQ(picture.width, 4000);
    EXPECT_EQ(picture.height, 3000);
    // Every byte must still be zero after decoding.
    EXPECT_EQ(std::count(picture.rgb.begin(), picture.rgb.end(), 0),
              static_cast<std::ptrdiff_t>(picture.rgb.size()));
}

// Random damage, with and without CRCs made to fit so that libspng reads on
// into the damage, must give a consistent picture or a reason, never a crash.
TEST(PngReader, SurvivesMutatedFiles) {
    std::vector<Bytes> seeds;
    for (const PngCase& c : decodeCases()) {
        seeds.push_back(build(c).file);
    }
    // A fixed seed makes every run apply the same mutations, so a failure can be reproduced.
    std::mt19937 random(2004);
    constexpr int kMutationsPerFile = 150;
    int accepted = 0;
    int rejected = 0;
    for (const Bytes& seed : seeds) {
        for (int n = 0; n < kMutationsPerFile; ++n) {
            Bytes file = seed;
            // Between 1 and 3 bytes are changed per mutated file.
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changes; ++i) {
                // The index skips the 8-byte signature, and XOR with a value from 1 to 255 always
                // changes the byte.
                file[8 + random() % (file.size() - 8)] ^=
                    static_cast<std::uint8_t>(1 + random() % 255);
            }
            // In half of the files the CRCs are made to fit again, so the damage gets past the CRC
            // checks into the data behind them.
            if (random() % 2 == 0) {
                fixAllCrcs(file);
            }
            if (random() % 8 == 0) {
                // In one file of eight the file is also cut to a random length below its size,
                // which can be zero.
                file.resize(random() % file.size());
            }
            Picture picture;
            std::string error;
            // Both ways of inflating take the same files and give the same pixels.
            Picture asRowsCome;
            const bool read = readPng(file, picture, &error);
            // The second read uses a oneGoUpTo of 0 and no error string. It must accept or refuse
            // exactly as the default read does.
            ASSERT_EQ(readPng(file, asRowsCome, nullptr, 0), read);
            // On refusal both pictures are empty, so this also compares two empty pictures.
            ASSERT_EQ(asRowsCome.rgb, picture.rgb);
            if (read) {
                ++accepted;
                ASSERT_GT(picture.width, 0);
                ASSERT_GT(picture.height, 0);
                // An accepted picture holds exactly width times height times 3 bytes, with no
                // padding and no leftover bytes.
                ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) *
                                                  static_cast<std::size_t>(picture.height) * 3);
            } else {
                ++rejected;
                ASSERT_FALSE(error.empty());
                // A refusal must give a reason and leave no picture behind.
                ASSERT_TRUE(picture.empty());
            }
        }
    }
    // Both outcomes must occur, or the mutations did not exercise the reader.
    EXPECT_GT(accepted, 0);
    // With the seed fixed, these counts are the same on every run.
    EXPECT_GT(rejected, 0);
}

} // namespace
} // namespace vantrel::image
