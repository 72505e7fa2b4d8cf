#include "image/jpeg_writer.h"
#include "image/png_reader.h"
#include "png_test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

using namespace test;

std::vector<PngCase> decodeCases() {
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

class PngDecode : public testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, GivesExpectedPixels) {
    const Built b = build(GetParam());
    ASSERT_FALSE(b.file.empty());
    // A reused picture that held a larger image.
    Picture picture{40, 40, Bytes(40 * 40 * 3, 0xAB)};
    std::string error;
    ASSERT_TRUE(readPng(b.file, picture, &error)) << error;
    EXPECT_EQ(picture.width, GetParam().width);
    EXPECT_EQ(picture.height, GetParam().height);
    EXPECT_EQ(picture.rgb, b.expected);
}

INSTANTIATE_TEST_SUITE_P(Variants, PngDecode, testing::ValuesIn(decodeCases()),
                         [](const testing::TestParamInfo<PngCase>& row) { return row.param.name; });

std::vector<MalformedCase> malformedCases() {
    const Bytes base = validPng();
    const std::size_t idat = findChunk(base, "IDAT");
    const std::size_t idatLength = be32(base, idat);
    Bytes brokenZlib = patched(base, idat + 8, 0xFF);
    fixCrc(brokenZlib, idat);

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
    for (MalformedCase& c : sizeCases()) {
        cases.push_back(std::move(c));
    }
    return cases;
}

class PngMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(PngMalformed, IsRefusedWithReasonAndEmptyPicture) {
    Picture picture{2, 1, {1, 2, 3, 4, 5, 6}};
    std::string error;
    EXPECT_FALSE(readPng(GetParam().file, picture, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.empty());
    EXPECT_TRUE(picture.rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, PngMalformed, testing::ValuesIn(malformedCases()),
                         [](const testing::TestParamInfo<MalformedCase>& row) {
                             return row.param.name;
                         });
// The bound on what the compressed rows can hold must not refuse the most
// compressible picture there is.
TEST(PngReader, FlatPictureAtBestCompressionIsRead) {
    PngImage image;
    image.width = 4000;
    image.height = 3000;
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
    EXPECT_EQ(std::count(picture.rgb.begin(), picture.rgb.end(), 0),
              static_cast<std::ptrdiff_t>(picture.rgb.size()));
}

// Random damage, with and without CRCs made to fit so that libpng reads on
// into the damage, must give a consistent picture or a reason, never a crash.
TEST(PngReader, SurvivesMutatedFiles) {
    std::vector<Bytes> seeds;
    for (const PngCase& c : decodeCases()) {
        seeds.push_back(build(c).file);
    }
    std::mt19937 random(2004);
    constexpr int kMutationsPerFile = 150;
    int accepted = 0;
    int rejected = 0;
    for (const Bytes& seed : seeds) {
        for (int n = 0; n < kMutationsPerFile; ++n) {
            Bytes file = seed;
            const int changes = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < changes; ++i) {
                file[8 + random() % (file.size() - 8)] ^=
                    static_cast<std::uint8_t>(1 + random() % 255);
            }
            if (random() % 2 == 0) {
                fixAllCrcs(file);
            }
            if (random() % 8 == 0) {
                file.resize(random() % file.size());
            }
            Picture picture;
            std::string error;
            if (readPng(file, picture, &error)) {
                ++accepted;
                ASSERT_GT(picture.width, 0);
                ASSERT_GT(picture.height, 0);
                ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.width) *
                                                  static_cast<std::size_t>(picture.height) * 3);
            } else {
                ++rejected;
                ASSERT_FALSE(error.empty());
                ASSERT_TRUE(picture.empty());
            }
        }
    }
    // Both outcomes must occur, or the mutations did not exercise the reader.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(rejected, 0);
}

} // namespace
} // namespace vantrel::image
