// SPDX-License-Identifier: MIT
#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Runs a program without a shell and gives its exit status, or -1.
int run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // A failed fork gives a negative pid and is caught by the check after this block, so only the
    // child (pid 0) runs the exec.
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv.data());
        // execv returns only when it could not start the program; _exit leaves the forked copy
        // without running the parent's exit handlers or flushing its stdio buffers, and 127 is the
        // status shells give for a command that could not be run.
        _exit(127);
    }
    int status = 0;
    // -1 covers a failed fork, a failed wait and a child ended by a signal; a program that could
    // not be started exits with 127 instead, so comparing the result with 0 rejects both.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// name also becomes the test's name through the instantiation's name generator, so it must be
// unique and hold only letters, digits or underscores.
struct CjpegCase {
    std::string name;
    int width = 0;
    int height = 0;
    int quality = 0;
};

// Lets gtest print a failing case by its name.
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

    // The seed mixes width and quality so each case gets its own noise: 37 wide at quality 75
    // gives 37 * 31 + 75 = 1222.
    const Bytes bmp =
        test::noisyBmp(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.quality));
    const fs::path source = dir.path() / "shot.bmp";
    const fs::path reference = dir.path() / "shot.jpg";
    vantrel::test::writeBytes(source, bmp);
    ASSERT_EQ(run({cjpeg, "-dct", "float", "-quality", std::to_string(c.quality), "-baseline",
                   "-outfile", reference.string(), source.string()}),
              0);
    const Bytes expected = vantrel::test::readBytes(reference);
    // An empty reference would equal an empty encode, so it is refused before the comparison.
    ASSERT_FALSE(expected.empty());

    Picture picture;
    std::string error;
    ASSERT_TRUE(readBmp(bmp, picture, &error)) << error;
    Bytes jpeg;
    ASSERT_TRUE(encodeJpeg(picture, c.quality, jpeg, &error)) << error;
    // The sizes are compared on their own so a mismatch shows the two lengths, while the equality
    // check avoids printing whole streams.
    EXPECT_EQ(jpeg.size(), expected.size());
    EXPECT_TRUE(jpeg == expected);

    // And straight from the file, with no decoded copy.
    PixelRows rows;
    // The rows point into bmp itself, which stays alive until the encode is done.
    ASSERT_TRUE(bmpPixelRows(bmp, rows));
    Bytes inPlace;
    ASSERT_TRUE(encodeJpeg(rows, c.quality, inPlace, &error)) << error;
    EXPECT_TRUE(inPlace == expected);
}

// 37 x 23 and 1922 x 1081 are not multiples of 8 or 16, so the encoder has to fill partial blocks
// at the right and bottom edges; qualities 0 and 1 test the low clamp.
INSTANTIATE_TEST_SUITE_P(Qualities, JpegMatchesCjpeg,
                         testing::Values(CjpegCase{"OddSizeQuality0", 37, 23, 0},
                                         CjpegCase{"OddSizeQuality1", 37, 23, 1},
                                         CjpegCase{"OddSizeQuality75", 37, 23, 75},
                                         CjpegCase{"OddSizeQuality100", 37, 23, 100},
                                         CjpegCase{"ScreenQuality75", 1920, 1080, 75},
                                         CjpegCase{"ScreenQuality100", 1922, 1081, 100}),
                         [](const testing::TestParamInfo<CjpegCase>& row) {
                             return row.param.name;
                         });

// cjpeg cannot read a BMP file without row padding, as the game's engine
// writes them; it reads the same pixels from a PPM file instead.
class EngineBmpMatchesCjpeg : public testing::TestWithParam<int> {};

// Each width gives a row that the missing padding changes or leaves alone: widths 1, 2, 3, 5, 1365
// and 1366 give 3, 6, 9, 15, 4095 and 4098 bytes, none a multiple of 4, while 1920 gives 5760,
// which needs no padding.
TEST_P(EngineBmpMatchesCjpeg, ByteForByte) {
    const int width = GetParam();
    constexpr int kHeight = 9;
    constexpr int kQuality = 75;
    vantrel::test::TempDir dir;
    // false asks for rows without padding.
    const Bytes bmp = test::noisyBmp(width, kHeight, static_cast<unsigned>(width), false);
    Picture picture;
    std::string error;
    ASSERT_TRUE(readBmp(bmp, picture, &error)) << error;
    // The header is followed by the decoded RGB bytes unchanged, as raw 8-bit PPM samples.
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(kHeight) + "\n255\n";
    ppm.append(picture.rgb.begin(), picture.rgb.end());
    const fs::path source = dir.path() / "shot.ppm";
    const fs::path reference = dir.path() / "shot.jpg";
    vantrel::test::writeText(source, ppm);
    ASSERT_EQ(run({VANTREL_CJPEG, "-dct", "float", "-quality", std::to_string(kQuality),
                   "-baseline", "-outfile", reference.string(), source.string()}),
              0);
    const Bytes expected = vantrel::test::readBytes(reference);
    ASSERT_FALSE(expected.empty());

    // Both the decoded copy and the rows read in place must give cjpeg's stream.
    Bytes decoded, inPlace;
    ASSERT_TRUE(encodeJpeg(picture, kQuality, decoded, &error)) << error;
    EXPECT_TRUE(decoded == expected);
    PixelRows rows;
    ASSERT_TRUE(bmpPixelRows(bmp, rows));
    ASSERT_TRUE(encodeJpeg(rows, kQuality, inPlace, &error)) << error;
    EXPECT_TRUE(inPlace == expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, EngineBmpMatchesCjpeg,
                         testing::Values(1, 2, 3, 5, 1365, 1366, 1920));

} // namespace
} // namespace vantrel::image
