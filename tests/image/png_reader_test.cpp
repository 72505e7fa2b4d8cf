#include "image/jpeg_writer.h"
#include "image/png_reader.h"
#include "png-writer/png_writer.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace vantrel::image {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using tools::encodePng;
using tools::PngColour;
using tools::PngImage;

int channelsOf(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
    case PngColour::Palette:
        return 1;
    case PngColour::GreyAlpha:
        return 2;
    case PngColour::Rgb:
        return 3;
    case PngColour::Rgba:
        return 4;
    }
    return 0;
}

const char* colourName(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
        return "Grey";
    case PngColour::GreyAlpha:
        return "GreyAlpha";
    case PngColour::Palette:
        return "Palette";
    case PngColour::Rgb:
        return "Rgb";
    case PngColour::Rgba:
        return "Rgba";
    }
    return "?";
}

// The sample of channel `c` at (x, y), in 0..max: scattered values, so each row
// filter, each pass of an interlaced file and each palette entry gets work.
using SampleFunction = std::function<std::uint32_t(int x, int y, int c, std::uint32_t max)>;

std::uint32_t scattered(int x, int y, int c, std::uint32_t max) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^
                      static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The first pixels hold the extremes.
    if (y == 0 && x < 2) {
        return x == 0 ? 0 : max;
    }
    return h % (max + 1);
}

// A screenshot's kind of picture: gradients with noise.
std::uint32_t noisyGradient(int x, int y, int c, std::uint32_t max) {
    const std::uint32_t base = static_cast<std::uint32_t>((x * (c + 1) + y * (3 - c)) % 512);
    const std::uint32_t noise = scattered(x, y, c, 40);
    const std::uint32_t v = std::min<std::uint32_t>(255, base / 2 + noise);
    return v * max / 255;
}

struct PngCase {
    std::string name;
    PngColour colour = PngColour::Rgb;
    int depth = 8;
    bool interlaced = false;
    int width = 13;
    int height = 11;
    bool transparency = false; // tRNS: palette alphas, or one colour made transparent
    SampleFunction sample = scattered;
};

void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

// A PNG of the case, the samples it stores (channels of each pixel, top row
// first) and the picture it must decode to.
struct Built {
    Bytes file;
    std::vector<std::uint32_t> samples;
    std::vector<std::array<std::uint8_t, 3>> palette;
    Bytes expected;
};

std::array<std::uint8_t, 3> paletteEntry(std::size_t i) {
    return {static_cast<std::uint8_t>(i * 37 + 5), static_cast<std::uint8_t>(250 - i * 11),
            static_cast<std::uint8_t>(i * 91)};
}

// 16-bit samples round to the nearest 8-bit value; fewer bits are scaled up exactly.
std::uint8_t toEight(std::uint32_t value, int depth) {
    if (depth == 16) {
        return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
    }
    return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
}

Built build(const PngCase& c) {
    Built b;
    PngImage image;
    image.width = c.width;
    image.height = c.height;
    image.colour = c.colour;
    image.bitDepth = c.depth;
    image.interlaced = c.interlaced;
    const int channels = channelsOf(c.colour);
    const std::uint32_t max = (1u << c.depth) - 1;
    if (c.colour == PngColour::Palette) {
        for (std::size_t i = 0; i <= max; ++i) {
            b.palette.push_back(paletteEntry(i));
        }
        image.palette = b.palette;
        if (c.transparency) {
            for (std::size_t i = 0; i < b.palette.size() && i < 7; ++i) {
                image.paletteAlpha.push_back(static_cast<std::uint8_t>(i * 40));
            }
        }
    } else if (c.transparency) {
        // The colour of a pixel that is in the picture.
        image.transparent = std::array<std::uint16_t, 3>{};
        for (int ch = 0; ch < std::min(channels, 3); ++ch) {
            (*image.transparent)[ch] = static_cast<std::uint16_t>(c.sample(5, 3, ch, max));
        }
    }
    const std::size_t stride = (static_cast<std::size_t>(c.width) * channels * c.depth + 7) / 8;
    image.rows.assign(stride * c.height, 0);
    for (int y = 0; y < c.height; ++y) {
        std::uint8_t* row = image.rows.data() + y * stride;
        std::size_t bit = 0;
        for (int x = 0; x < c.width; ++x) {
            for (int ch = 0; ch < channels; ++ch, bit += c.depth) {
                const std::uint32_t v = c.sample(x, y, ch, max);
                b.samples.push_back(v);
                if (c.depth == 16) {
                    row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                    row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
                } else {
                    row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - c.depth - bit % 8));
                }
            }
            const std::uint32_t* s = b.samples.data() + b.samples.size() - channels;
            switch (c.colour) {
            case PngColour::Grey:
            case PngColour::GreyAlpha:
                b.expected.insert(b.expected.end(), 3, toEight(s[0], c.depth));
                break;
            case PngColour::Palette:
                b.expected.insert(b.expected.end(), b.palette[s[0]].begin(), b.palette[s[0]].end());
                break;
            default:
                for (int ch = 0; ch < 3; ++ch) {
                    b.expected.push_back(toEight(s[ch], c.depth));
                }
            }
        }
    }
    b.file = encodePng(image);
    return b;
}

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
                         [](const testing::TestParamInfo<PngCase>& info) {
                             return info.param.name;
                         });

// The samples as a binary PPM: cjpeg scales them to 8 bits by itself, so the
// comparison also checks our reduction of 16-bit and low-depth samples.
void writePpm(const fs::path& file, const PngCase& c, const Built& b) {
    const bool palette = c.colour == PngColour::Palette;
    const std::uint32_t max = palette ? 255 : (1u << c.depth) - 1;
    const int channels = channelsOf(c.colour);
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
    [](const testing::TestParamInfo<CjpegCase>& info) { return info.param.png.name; });

// ------------------------------------------------------------ damaged files

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t be32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

void putBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// Where the first chunk of `type` starts (its length field).
std::size_t findChunk(const Bytes& png, const char* type) {
    std::size_t at = sizeof kSignature;
    while (at + 12 <= png.size()) {
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) {
            return at;
        }
        at += 12 + be32(png, at);
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Gives the chunk at `at` the CRC of its type and data, if the file holds it whole.
void fixCrc(Bytes& png, std::size_t at) {
    const std::uint32_t length = be32(png, at);
    if (at + 12 + static_cast<std::size_t>(length) > png.size()) {
        return;
    }
    const auto crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, length + 4);
    putBe32(png, at + 8 + length, static_cast<std::uint32_t>(crc));
}

void fixAllCrcs(Bytes& png) {
    std::size_t at = sizeof kSignature;
    while (at + 12 <= png.size()) {
        fixCrc(png, at);
        at += 12 + static_cast<std::size_t>(be32(png, at));
    }
}

Bytes chunk(const char* type, const Bytes& data) {
    Bytes out(8, 0);
    putBe32(out, 0, static_cast<std::uint32_t>(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    out.insert(out.end(), data.begin(), data.end());
    out.resize(out.size() + 4);
    fixCrc(out, 0);
    return out;
}

Bytes pngOf(const std::vector<Bytes>& chunks) {
    Bytes out(std::begin(kSignature), std::end(kSignature));
    for (const Bytes& c : chunks) {
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// IHDR data: width, height, bit depth, colour type, compression, filter, interlace.
Bytes ihdr(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colour) {
    Bytes data(13, 0);
    putBe32(data, 0, width);
    putBe32(data, 4, height);
    data[8] = depth;
    data[9] = colour;
    return chunk("IHDR", data);
}

// IDAT of rows that each start with the filter byte `filter`.
Bytes idatOfRows(std::size_t rows, std::size_t rowBytes, std::uint8_t filter) {
    Bytes raw(rows * (rowBytes + 1), 0x40);
    for (std::size_t y = 0; y < rows; ++y) {
        raw[y * (rowBytes + 1)] = filter;
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    return chunk("IDAT", packed);
}

// A valid 13x11 RGB file: IHDR at 8 (data at 16: width, 20: height, 24: depth,
// 25: colour type, 26: compression, 27: filter, 28: interlace), then IDAT, IEND.
Bytes validPng() {
    return build({"base", PngColour::Rgb, 8}).file;
}

Bytes patchedIhdr(std::size_t offset, std::uint32_t value, int bytes) {
    Bytes png = validPng();
    if (bytes == 4) {
        putBe32(png, 16 + offset, value);
    } else {
        png[16 + offset] = static_cast<std::uint8_t>(value);
    }
    fixCrc(png, 8);
    return png;
}

Bytes patched(Bytes png, std::size_t at, std::uint8_t xorWith) {
    png[at] ^= xorWith;
    return png;
}

Bytes cut(Bytes png, std::size_t size) {
    png.resize(size);
    return png;
}

struct MalformedCase {
    std::string name;
    Bytes file;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// Sizes the reader must refuse from the header alone.
std::vector<MalformedCase> sizeCases() {
    Bytes huge = patchedIhdr(0, 60000, 4);
    putBe32(huge, 20, 60000);
    fixCrc(huge, 8);
    Bytes beyondData = patchedIhdr(0, 10000, 4);
    putBe32(beyondData, 20, 10000);
    fixCrc(beyondData, 8);
    return {
        {"WidthAboveJpegLimit", patchedIhdr(0, 65501, 4)},
        {"HeightAboveJpegLimit", patchedIhdr(4, 65501, 4)},
        {"HugeDimensionsTinyData", huge},
        {"DimensionsBeyondCompressedData", beyondData},
    };
}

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
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             return info.param.name;
                         });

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
    const bool refused = !readPng(file, picture);
    const bool validRead = readPng(valid, picture) && picture.width == 64;
    std::_Exit(refused && validRead ? 0 : 1);
}

class PngSizeRefused : public testing::TestWithParam<MalformedCase> {};

TEST_P(PngSizeRefused, BeforeAnythingIsAllocated) {
    const Bytes valid = build({"valid", PngColour::Rgb, 16, true, 64, 48}).file;
    EXPECT_EXIT(refuseUnderCap(GetParam().file, valid), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngSizeRefused, testing::ValuesIn(sizeCases()),
                         [](const testing::TestParamInfo<MalformedCase>& info) {
                             return info.param.name;
                         });

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Ends the process with 0 when reading `file` grew the heap by less than
// 64 MiB. With mapping and trimming off, the heap never gives memory back, so
// its size after the read is the most the read ever held.
[[noreturn]] void readWithinHeap(const Bytes& file) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    const std::size_t before = mallinfo2().arena;
    Picture picture;
    const bool refused = !readPng(file, picture);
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
                ASSERT_EQ(picture.rgb.size(),
                          static_cast<std::size_t>(picture.width) * picture.height * 3);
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
