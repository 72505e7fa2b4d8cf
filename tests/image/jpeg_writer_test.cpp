// SPDX-License-Identifier: MIT
#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// EXPECT_TRUE is used because ASSERT cannot appear in a function that returns a value; a failed
// read still fails the calling test.
Picture smallPicture() {
    Picture picture;
    EXPECT_TRUE(readBmp(test::noisyBmp(19, 11, 7), picture));
    return picture;
}

// Quality is clamped to 0..100 before libjpeg raises 0 to 1, so -20, 0 and 1 give one stream and
// 150 gives the stream of 100.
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
    // Shows that the clamp does not make every quality give the same stream.
    EXPECT_FALSE(one == hundred);
}

// Any zero dimension succeeds, and the prefilled bytes show that the output is cleared rather than
// appended to.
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
    // Prefilled so the test can show that a failed encode clears the output.
    Bytes jpeg{1, 2, 3};
    std::string error;
    EXPECT_FALSE(encodeJpeg(tooWide, 90, jpeg, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(jpeg.empty());

    // A second encode after the failure must work, so the failure leaves no state behind that
    // breaks later calls.
    Bytes after;
    EXPECT_TRUE(encodeJpeg(smallPicture(), 90, after, &error)) << error;
    EXPECT_FALSE(after.empty());
}

TEST(JpegWriter, PixelsShorterThanSizeAreRefused) {
    // 4 x 4 RGB needs 48 bytes; only 10 are given.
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

// The noise is seeded from the size, so every call with the same arguments builds the same file:
// 37 x 23 gives 37 * 7 + 23 = 282.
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
        // A palette needs 2^bitCount entries, 256 for 8 bits, all one colour here.
        layout.palette.assign(std::size_t{1} << bitCount, test::Rgb{200, 100, 50});
    }
    // A negative height marks a top-down file, and storeRows is told this through its fourth
    // argument.
    const int rows = height < 0 ? -height : height;
    layout.pixels = test::storeRows(width, rows, bitCount, height < 0, [&](int, int) {
        // 24- and 32-bit pixels get a random 24-bit colour; lower depths get only 0 or 1.
        return static_cast<std::uint32_t>(random()) & (bitCount >= 24 ? 0xFFFFFFu : 1u);
    });
    // Removes the last row's padding: 37 pixels make 111 bytes, 111 % 4 = 3, so (4 - 3) % 4 = 1
    // byte goes.
    if (cutLastPadding) {
        layout.pixels.resize(layout.pixels.size() -
                             static_cast<std::size_t>((4 - width * 3 % 4) % 4));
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
    // bmpPixelRows succeeds exactly for the files that can be encoded in place.
    ASSERT_EQ(bmpPixelRows(c.file, rows), c.inPlace);
    // The same answer from the header and the file's size alone, and the
    // same rows.
    const std::size_t headBytes = std::min<std::size_t>(c.file.size(), 160);
    // bmpRowPlace must reach the same answer from the first bytes and the file's total size alone;
    // 160 bytes covers the 14-byte file header plus a 124-byte V5 header.
    BmpRowPlace place;
    ASSERT_EQ(bmpRowPlace(std::span(c.file).first(headBytes), c.file.size(), place), c.inPlace);
    if (!c.inPlace) {
        return;
    }
    // Bottom-up files store the top row last, so it lies height - 1 strides past the offset; for
    // 64 x 48 at 24 bits that is 47 * 192 = 9024 bytes, and the step between rows is negative.
    const std::uint8_t* topRow =
        c.file.data() + place.offset +
        (place.topDown ? 0 : static_cast<std::uint64_t>(place.height - 1) * place.stride);
    EXPECT_EQ(rows.top, topRow);
    EXPECT_EQ(rows.stride, place.topDown ? static_cast<std::ptrdiff_t>(place.stride)
                                         : -static_cast<std::ptrdiff_t>(place.stride));
    EXPECT_EQ(rows.width, place.width);
    EXPECT_EQ(rows.height, place.height);
    Picture picture;
    ASSERT_TRUE(readBmp(c.file, picture));
    // Two qualities, so agreement does not depend on one set of quantisation tables.
    for (const int quality : {75, 100}) {
        Bytes decoded, inPlace;
        ASSERT_TRUE(encodeJpeg(picture, quality, decoded));
        ASSERT_TRUE(encodeJpeg(rows, quality, inPlace));
        EXPECT_TRUE(inPlace == decoded) << "quality " << quality;
    }
}

// The false cases (32-bit, palette, bitfields, empty, zero size, cut rows) fall back to the
// decoded copy.
INSTANTIATE_TEST_SUITE_P(
    Files, InPlace,
    testing::Values(InPlaceCase{"BottomUp", bmpWith(64, 48, 24), true},
                    InPlaceCase{"TopDown", bmpWith(64, -48, 24), true},
                    InPlaceCase{"OddWidthPaddedRows", bmpWith(37, 23, 24), true},
                    InPlaceCase{"LastRowWithoutPadding", bmpWith(37, 23, 24, 40, 0, true), true},
                    InPlaceCase{"UnpaddedRows", test::noisyBmp(37, 23, 1, false), true},
                    InPlaceCase{"UnpaddedRowsTopDown", test::noisyBmp(37, 23, 1, false, true),
                                true},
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
                                    // 37 x 23 rows take 112 bytes each, so cutting 200 bytes
                                    // leaves the pixel area short by almost two rows.
                                    Bytes file = bmpWith(37, 23, 24);
                                    file.resize(file.size() - 200);
                                    return file;
                                }(),
                                false}),
    [](const testing::TestParamInfo<InPlaceCase>& row) { return row.param.name; });

// 54 bytes is the 14-byte file header plus the 40-byte info header, which is exactly where a
// 24-bit file without a palette has its pixels, so 53 is one byte short.
TEST(BmpRowPlace, NeedsTheHeaderUpToThePixels) {
    const Bytes file = bmpWith(37, 23, 24);
    BmpRowPlace place;
    EXPECT_TRUE(bmpRowPlace(std::span(file).first(54), file.size(), place));
    EXPECT_FALSE(bmpRowPlace(std::span(file).first(53), file.size(), place));
    // A size that leaves the rows no room, as a file cut short has.
    EXPECT_FALSE(bmpRowPlace(std::span(file).first(54), file.size() - 200, place));
}

// Rows handed over a band at a time, and a band that cannot be had.
class Bands : public RowBands {
public:
    // rows_ is a reference, so the PixelRows must outlive the Bands object; a failingBand of -1
    // never matches a call index.
    Bands(const PixelRows& rows, int failingBand) : rows_(rows), failingBand_(failingBand) {}

    bool band(int first, int count, const std::uint8_t** rows) override {
        // calls_ counts every call from 0, so failingBand 1 refuses the second band requested.
        if (calls_++ == failingBand_) {
            return false;
        }
        for (int i = 0; i < count; ++i) {
            // The stride may be negative for bottom-up files, so each row is found from the top
            // row and moves up in memory.
            rows[i] = rows_.top + static_cast<std::ptrdiff_t>(first + i) * rows_.stride;
        }
        return true;
    }

private:
    const PixelRows& rows_;
    int failingBand_;
    int calls_ = 0;
};

// 150 rows need several bands, so the banded stream must be stitched together to equal the stream
// of the whole picture.
TEST(JpegWriter, BandsGiveTheWholePicturesStreamAndAMissingBandFails) {
    const Bytes file = bmpWith(70, 150, 24);
    PixelRows rows;
    ASSERT_TRUE(bmpPixelRows(file, rows));
    Bytes whole;
    ASSERT_TRUE(encodeJpeg(rows, 75, whole));

    Bands all(rows, -1);
    // Prefilled so the test can show that the output is replaced and not added to.
    Bytes banded{9};
    ASSERT_TRUE(encodeJpeg(rows.width, rows.height, true, all, 75, banded));
    EXPECT_TRUE(banded == whole);

    Bands second(rows, 1);
    std::string error;
    EXPECT_FALSE(encodeJpeg(rows.width, rows.height, true, second, 75, banded, &error));
    // A band that cannot be had fails the encode and clears the output.
    EXPECT_TRUE(banded.empty());
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vantrel::image
