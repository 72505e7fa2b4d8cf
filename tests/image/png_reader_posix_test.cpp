// SPDX-License-Identifier: MIT
// What needs the host: cjpeg as the reference encoder, and a cap on the
// address space.

#include "image/jpeg_writer.h"
#include "image/png_reader.h"
#include "png_test_files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace vantrel::image {
namespace {

namespace fs = std::filesystem;
using namespace test;

// The samples as a binary PPM: cjpeg scales them to 8 bits by itself, so the
// comparison also checks our reduction of 16-bit and low-depth samples.
void writePpm(const fs::path& file, const PngCase& c, const Built& b) {
    const bool palette = c.colour == PngColour::Palette;
    const std::uint32_t max = palette ? 255 : (1u << c.depth) - 1;
    const auto channels = static_cast<std::size_t>(channelsOf(c.colour));
    std::string out = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n" +
                      std::to_string(max) + "\n";
    auto put = [&](std::uint32_t v) {
        if (max > 255) {
            out.push_back(static_cast<char>(v >> 8));
        }
        out.push_back(static_cast<char>(v));
    };
    for (std::size_t p = 0; p < b.samples.size() / channels; ++p) {
        const std::uint32_t* s = b.samples.data() + p * channels;
        if (palette) {
            for (const std::uint8_t v : b.palette[s[0]]) {
                put(v);
            }
        } else if (channels <= 2) {
            put(s[0]);
            put(s[0]);
            put(s[0]);
        } else {
            put(s[0]);
            put(s[1]);
            put(s[2]);
        }
    }
    vantrel::test::writeText(file, out);
}

struct CjpegCase {
    PngCase png;
    int quality = 75;
};

void PrintTo(const CjpegCase& c, std::ostream* os) {
    *os << c.png.name;
}

class PngJpegMatchesCjpeg : public testing::TestWithParam<CjpegCase> {};

// cjpeg reads the same pixels from a PPM and encodes them with our parameters:
// float DCT, baseline, default JFIF density and sampling.
TEST_P(PngJpegMatchesCjpeg, ByteForByte) {
    const CjpegCase& c = GetParam();
    const std::string cjpeg = VANTREL_CJPEG;
    ASSERT_TRUE(fs::exists(cjpeg)) << "cjpeg (libjpeg-turbo-progs) is required, found: " << cjpeg;
    vantrel::test::TempDir dir;
    const Built b = build(c.png);
    const fs::path ppm = dir.path() / "shot.ppm";
    const fs::path reference = dir.path() / "shot.jpg";
    writePpm(ppm, c.png, b);
    {
        vantrel::test::ChildProcess run({cjpeg, "-dct", "float", "-quality",
                                         std::to_string(c.quality), "-baseline", "-outfile",
                                         reference.string(), ppm.string()});
        const auto status = run.waitFor(std::chrono::minutes(2));
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    const Bytes expected = vantrel::test::readBytes(reference);
    ASSERT_FALSE(expected.empty());

    Picture picture;
    std::string error;
    ASSERT_TRUE(readPng(b.file, picture, &error)) << error;
    Bytes jpeg;
    ASSERT_TRUE(encodeJpeg(picture, c.quality, jpeg, &error)) << error;
    EXPECT_EQ(jpeg.size(), expected.size());
    EXPECT_TRUE(jpeg == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PngJpegMatchesCjpeg,
    testing::Values(
        CjpegCase{{"ScreenRgb8", PngColour::Rgb, 8, false, 1920, 1080, false, noisyGradient}, 75},
        CjpegCase{{"OddSizeRgba16Interlaced", PngColour::Rgba, 16, true, 37, 23}, 90},
        CjpegCase{{"OddSizeGrey16", PngColour::Grey, 16, false, 37, 23}, 100},
        CjpegCase{{"OddSizeGrey2Interlaced", PngColour::Grey, 2, true, 37, 23}, 50},
        CjpegCase{{"OddSizePalette8WithAlphas", PngColour::Palette, 8, false, 37, 23, true}, 1},
        CjpegCase{{"OddSizeGreyAlpha8", PngColour::GreyAlpha, 8, false, 37, 23}, 75}),
    [](const testing::TestParamInfo<CjpegCase>& row) { return row.param.png.name; });

// The process's address space in bytes, from /proc.
std::size_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Ends the process with 0 when, with the address space capped well below what
// `file` claims, `file` is refused and `valid` still decodes. A reader that
// allocated before checking would die of std::bad_alloc; without the valid
// read, a cap too tight for anything would prove nothing.
[[noreturn]] void refuseUnderCap(const Bytes& file, const Bytes& valid) {
    rlimit cap{};
    cap.rlim_cur = addressSpace() + (64u << 20);
    cap.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &cap);
    Picture picture;
    Bytes buffer;
    PngRowBands bands(buffer);
    const bool refused = !readPng(file, picture) && !bands.open(file);
    const bool validRead = readPng(valid, picture) && picture.width == 64;
    std::_Exit(refused && validRead ? 0 : 1);
}

class PngSizeRefused : public testing::TestWithParam<MalformedCase> {};

TEST_P(PngSizeRefused, BeforeAnythingIsAllocated) {
    const Bytes valid = build({"valid", PngColour::Rgb, 16, true, 64, 48}).file;
    EXPECT_EXIT(refuseUnderCap(GetParam().file, valid), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngSizeRefused, testing::ValuesIn(sizeCases()),
                         [](const testing::TestParamInfo<MalformedCase>& row) {
                             return row.param.name;
                         });

// A flat picture of 8192 x 8192 in a PNG file of 200 KB, its rows inflated
// as they come (they make 201 MB, beyond kPngInflateInOneGo), each row's
// filter byte 0. Made a row at a time: the rows are never all in memory.
Bytes flatPictureOf8192Squared() {
    constexpr std::size_t kSide = 8192;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_RLE);
    Bytes row(1 + kSide * 3, 0);
    Bytes packed;
    std::uint8_t out[65536];
    for (std::size_t y = 0; y < kSide; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == kSide ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out;
            z.avail_out = sizeof out;
            deflate(&z, flush);
            packed.insert(packed.end(), out, out + (sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return pngOf({ihdr(kSide, kSide, 8, 2), chunk("IDAT", packed), chunk("IEND", {})});
}

// Ends the process with 0 when, with the address space capped at 64 MiB
// above what it is, the bands of `file` decode, all black, while the whole
// picture (201 MB) cannot be had, which shows the cap binds.
[[noreturn]] void bandsWithinCap(const Bytes& file) {
    rlimit cap{};
    cap.rlim_cur = addressSpace() + (64u << 20);
    cap.rlim_max = RLIM_INFINITY;
    setrlimit(RLIMIT_AS, &cap);
    Bytes buffer;
    PngRowBands bands(buffer);
    bool black = bands.open(file) && bands.inBands() && bands.bufferBytes() < (2u << 20);
    const std::uint8_t* rows[kRowsPerBand];
    const auto rowBytes = static_cast<std::size_t>(bands.width()) * 3;
    for (int first = 0; black && first < bands.height(); first += kRowsPerBand) {
        black = bands.band(first, kRowsPerBand, rows) &&
                std::all_of(rows, rows + kRowsPerBand, [rowBytes](const std::uint8_t* row) {
                    return std::all_of(row, row + rowBytes, [](std::uint8_t v) { return v == 0; });
                });
    }
    // AddressSanitizer ends the process where the allocator fails, so there
    // the cap is not shown to bind.
#if defined(__SANITIZE_ADDRESS__)
    const bool wholeRefused = true;
#else
    Picture picture;
    const bool wholeRefused = !readPng(file, picture);
#endif
    std::_Exit(black && wholeRefused ? 0 : 1);
}

// The bands hold a few rows however large the picture: a small file that
// describes a large picture takes little memory.
TEST(PngRowBands, LargePictureDecodesInAFewRowsOfMemory) {
    const Bytes file = flatPictureOf8192Squared();
    ASSERT_LT(file.size(), 1u << 20);
    EXPECT_EXIT(bandsWithinCap(file), testing::ExitedWithCode(0), "");
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Ends the process with 0 when reading `file` grew the heap by less than
// 64 MiB. With mapping and trimming off, the heap never gives memory back, so
// its size after the read is the most the read ever held.
[[noreturn]] void readWithinHeap(const Bytes& file) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    const std::size_t before = mallinfo2().arena;
    Picture picture;
    Bytes buffer;
    PngRowBands bands(buffer);
    const bool refused = !readPng(file, picture) && !bands.open(file);
    const std::size_t grown = mallinfo2().arena - before;
    std::_Exit(refused && grown < (64u << 20) ? 0 : 1);
}

// A damaged length field in a chunk the picture does not need (found by the
// fuzzer: 52 bytes that made libpng allocate 1.1 GB, then find the file short).
TEST(PngReader, ChunkLengthIsNotTakenOnTrust) {
    Bytes file = pngOf({ihdr(4, 3, 8, 2)});
    const Bytes claim{0x40, 0x00, 0x00, 0x00, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    file.insert(file.end(), claim.begin(), claim.end());
    EXPECT_EXIT(readWithinHeap(file), testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace vantrel::image
