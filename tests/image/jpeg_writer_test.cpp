#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

Picture smallPicture() {
    Picture picture;
    EXPECT_TRUE(readBmp(test::noisyBmp(19, 11, 7), picture));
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

} // namespace
} // namespace vantrel::image
