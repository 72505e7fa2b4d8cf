#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A gradient with noise, so every quality level and DCT block has work to do.
Bytes noisyBmp(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    test::BmpLayout layout;
    layout.width = width;
    layout.height = height; // bottom-up, as screenshots are stored
    layout.pixels = test::storeRows(width, height, 24, false, [&](int x, int y) {
        const auto noise = [&] { return static_cast<int>(random() % 61) - 30; };
        const auto clamp = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
        const std::uint32_t r = clamp(x * 255 / width + noise());
        const std::uint32_t g = clamp(y * 255 / height + noise());
        const std::uint32_t b = clamp((x + y) * 127 / (width + height) + 64 + noise());
        return r << 16 | g << 8 | b;
    });
    return test::buildBmp(layout);
}

// Runs a program without a shell and gives its exit status, or -1.
int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

struct CjpegCase {
    std::string name;
    int width = 0;
    int height = 0;
    int quality = 0;
};

void PrintTo(const CjpegCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegMatchesCjpeg : public testing::TestWithParam<CjpegCase> {};

// cjpeg reads the BMP itself and encodes it with the same parameters: float DCT,
// baseline, default JFIF density (the BMP has no resolution), default sampling.
TEST_P(JpegMatchesCjpeg, ByteForByte) {
    const CjpegCase& c = GetParam();
    const std::string cjpeg = VANTREL_CJPEG;
    ASSERT_TRUE(fs::exists(cjpeg)) << "cjpeg (libjpeg-turbo-progs) is required, found: " << cjpeg;
    vantrel::test::TempDir dir;

    const Bytes bmp = noisyBmp(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.quality));
    const fs::path source = dir.path() / "shot.bmp";
    const fs::path reference = dir.path() / "shot.jpg";
    vantrel::test::writeBytes(source, bmp);
    ASSERT_EQ(run({cjpeg, "-dct", "float", "-quality", std::to_string(c.quality), "-baseline",
                   "-outfile", reference.string(), source.string()}),
              0);
    const Bytes expected = vantrel::test::readBytes(reference);
    ASSERT_FALSE(expected.empty());

    Picture picture;
    std::string error;
    ASSERT_TRUE(readBmp(bmp, picture, &error)) << error;
    Bytes jpeg;
    ASSERT_TRUE(encodeJpeg(picture, c.quality, jpeg, &error)) << error;
    EXPECT_EQ(jpeg.size(), expected.size());
    EXPECT_TRUE(jpeg == expected);

    // And straight from the file, with no decoded copy.
    PixelRows rows;
    ASSERT_TRUE(bmpPixelRows(bmp, rows));
    Bytes inPlace;
    ASSERT_TRUE(encodeJpeg(rows, c.quality, inPlace, &error)) << error;
    EXPECT_TRUE(inPlace == expected);
}

INSTANTIATE_TEST_SUITE_P(Qualities, JpegMatchesCjpeg,
                         testing::Values(CjpegCase{"OddSizeQuality0", 37, 23, 0},
                                         CjpegCase{"OddSizeQuality1", 37, 23, 1},
                                         CjpegCase{"OddSizeQuality75", 37, 23, 75},
                                         CjpegCase{"OddSizeQuality100", 37, 23, 100},
                                         CjpegCase{"ScreenQuality75", 1920, 1080, 75},
                                         CjpegCase{"ScreenQuality100", 1922, 1081, 100}),
                         [](const testing::TestParamInfo<CjpegCase>& info) {
                             return info.param.name;
                         });

Picture smallPicture() {
    Picture picture;
    EXPECT_TRUE(readBmp(noisyBmp(19, 11, 7), picture));
    return picture;
}

TEST(JpegWriter, QualityOutsideRangeIsClamped) {
    const Picture picture = smallPicture();
    Bytes below, zero, one, above, hundred;
    ASSERT_TRUE(encodeJpeg(picture, -20, below));
    ASSERT_TRUE(encodeJpeg(picture, 0, zero));
    ASSERT_TRUE(encodeJpeg(picture, 1, one));
    ASSERT_TRUE(encodeJpeg(picture, 150, above));
    ASSERT_TRUE(encodeJpeg(picture, 100, hundred));
    EXPECT_TRUE(below == zero);
    EXPECT_TRUE(zero == one); // libjpeg raises quality 0 to 1
    EXPECT_TRUE(above == hundred);
    EXPECT_FALSE(one == hundred);
}

TEST(JpegWriter, EmptyPictureGivesEmptyStream) {
    for (const Picture& picture : {Picture{0, 4, {}}, Picture{5, 0, {}}, Picture{}}) {
        Bytes jpeg{1, 2, 3};
        std::string error;
        EXPECT_TRUE(encodeJpeg(picture, 80, jpeg, &error)) << error;
        EXPECT_TRUE(jpeg.empty());
    }
}

TEST(JpegWriter, EncoderErrorIsReportedAndRecoverable) {
    // libjpeg refuses dimensions above 65500; the error must come back as false.
    Picture tooWide{70000, 1, Bytes(70000 * 3, 128)};
    Bytes jpeg{1, 2, 3};
    std::string error;
    EXPECT_FALSE(encodeJpeg(tooWide, 90, jpeg, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(jpeg.empty());

    Bytes after;
    EXPECT_TRUE(encodeJpeg(smallPicture(), 90, after, &error)) << error;
    EXPECT_FALSE(after.empty());
}

TEST(JpegWriter, PixelsShorterThanSizeAreRefused) {
    const Picture shortPixels{4, 4, Bytes(10, 0)};
    Bytes jpeg;
    std::string error;
    EXPECT_FALSE(encodeJpeg(shortPixels, 90, jpeg, &error));
    EXPECT_FALSE(error.empty());
}

struct InPlaceCase {
    std::string name;
    Bytes file;
    bool inPlace; // else only the decoded copy is encoded
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes bmpWith(int width, int height, int bitCount, std::uint32_t headerSize = 40,
              std::uint32_t compression = 0, bool cutLastPadding = false) {
    std::mt19937 random(static_cast<unsigned>(width * 7 + height));
    test::BmpLayout layout;
    layout.headerSize = headerSize;
    layout.width = width;
    layout.height = height;
    layout.bitCount = static_cast<std::uint16_t>(bitCount);
    layout.compression = compression;
    if (bitCount <= 8) {
        layout.palette.assign(std::size_t{1} << bitCount, test::Rgb{200, 100, 50});
    }
    const int rows = height < 0 ? -height : height;
    layout.pixels = test::storeRows(width, rows, bitCount, height < 0, [&](int, int) {
        return static_cast<std::uint32_t>(random()) & (bitCount >= 24 ? 0xFFFFFFu : 1u);
    });
    if (cutLastPadding) {
        layout.pixels.resize(layout.pixels.size() - ((4 - width * 3 % 4) % 4));
    }
    return test::buildBmp(layout);
}

// The game's BMP files are encoded where they lie: that must give the very
// stream the decoded picture gives, whatever the row order and padding, and
// every other kind of file must still be decoded.
class InPlace : public testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlace, GivesWhatTheDecodedPictureGives) {
    const InPlaceCase& c = GetParam();
    PixelRows rows;
    ASSERT_EQ(bmpPixelRows(c.file, rows), c.inPlace);
    if (!c.inPlace) {
        return;
    }
    Picture picture;
    ASSERT_TRUE(readBmp(c.file, picture));
    for (const int quality : {75, 100}) {
        Bytes decoded, inPlace;
        ASSERT_TRUE(encodeJpeg(picture, quality, decoded));
        ASSERT_TRUE(encodeJpeg(rows, quality, inPlace));
        EXPECT_TRUE(inPlace == decoded) << "quality " << quality;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, InPlace,
    testing::Values(InPlaceCase{"BottomUp", bmpWith(64, 48, 24), true},
                    InPlaceCase{"TopDown", bmpWith(64, -48, 24), true},
                    InPlaceCase{"OddWidthPaddedRows", bmpWith(37, 23, 24), true},
                    InPlaceCase{"LastRowWithoutPadding", bmpWith(37, 23, 24, 40, 0, true), true},
                    InPlaceCase{"CoreHeader", bmpWith(33, 17, 24, 12), true},
                    InPlaceCase{"V5Header", bmpWith(20, 30, 24, 124), true},
                    InPlaceCase{"OnePixel", bmpWith(1, 1, 24), true},
                    InPlaceCase{"ThirtyTwoBit", bmpWith(16, 16, 32), false},
                    InPlaceCase{"Palette", bmpWith(16, 16, 8), false},
                    InPlaceCase{"Bitfields", bmpWith(16, 16, 16, 40, 3), false},
                    InPlaceCase{"Empty", {}, false},
                    InPlaceCase{"NoPixels", bmpWith(0, 0, 24), false},
                    InPlaceCase{"RowsCut",
                                [] {
                                    Bytes file = bmpWith(37, 23, 24);
                                    file.resize(file.size() - 200);
                                    return file;
                                }(),
                                false}),
    [](const testing::TestParamInfo<InPlaceCase>& info) { return info.param.name; });

} // namespace
} // namespace vantrel::image
