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

Bytes redBlueBmp() {
    test::BmpLayout layout;
    layout.width = 2;
    layout.height = 1;
    layout.pixels =
        test::storeRows(2, 1, 24, false, [](int x, int) { return x == 0 ? 0xFF0000u : 0x0000FFu; });
    return test::buildBmp(layout);
}

Bytes redBluePng() {
    return tools::encodeRgbPng(2, 1, kRedBlue);
}

Bytes head(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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
    Picture picture{1, 1, {9, 9, 9}};
    std::string error;
    ASSERT_EQ(readScreenshot(c.file, picture, &error), c.read) << error;
    if (c.read) {
        EXPECT_EQ(picture.rgb, c.expected);
        EXPECT_EQ(picture.width * picture.height * 3, static_cast<int>(c.expected.size()));
    } else {
        EXPECT_FALSE(error.empty());
    }
}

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
    [](const testing::TestParamInfo<SignatureCase>& info) { return info.param.name; });

} // namespace
} // namespace vantrel::image
