// SPDX-License-Identifier: MIT
// Times the decoding of full-HD screenshots saved as PNG, as the game's patch
// 3374 and later save them (libpng's default compression), against the
// reading of the same pictures saved as BMP, as earlier versions save them.
// Two kinds of picture: the benchmark's own (noisy ground and shapes, which
// deflate packs poorly) and game-like ones (flat walls, smooth gradients and
// tiled textures, which it packs tightly). Each figure is one picture: the
// file read from the page cache, and the decoding of its bytes into the
// picture the JPEG writer takes, by each PNG decoder in turn on the same
// bytes:
//   - libpng 1.6, the reader before libspng, row by row;
//   - libspng, zlib inflating the rows as they are decoded (what readPng
//     does with files beyond kPngInflateInOneGo);
//   - libspng with libdeflate inflating the rows in one go (readPng);
//   - the same through PngRowBands, a band of 64 rows at a time.
// The JPEG encoding of the picture at quality 75 is timed too, for scale.
//
//   vantrel_bench_decode [--rounds N] [--pictures K] [--dir FOLDER]

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "image/png_reader.h"
#include "libpng_reader.h"
#include "platform/file_system.h"
#include "screenshot_picture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using vantrel::image::Picture;

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void summarise(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("  %-34s min %7.2f ms  median %7.2f ms  max %7.2f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

// The rows PngRowBands gives, band after band; into `picture` too when there
// is one, to check them.
bool decodeInBands(std::span<const std::uint8_t> file, vantrel::image::PngRowBands& bands,
                   Picture* picture) {
    if (!bands.open(file) || !bands.inBands()) {
        return false;
    }
    const int width = bands.width();
    const int height = bands.height();
    const auto rowBytes = static_cast<std::size_t>(width) * 3;
    if (picture) {
        picture->width = width;
        picture->height = height;
        picture->rgb.resize(rowBytes * static_cast<std::size_t>(height));
    }
    std::array<const std::uint8_t*, vantrel::image::kRowsPerBand> rows{};
    for (int first = 0; first < height; first += vantrel::image::kRowsPerBand) {
        const int count = std::min(vantrel::image::kRowsPerBand, height - first);
        if (!bands.band(first, count, rows.data())) {
            return false;
        }
        for (int i = 0; picture && i < count; ++i) {
            std::memcpy(picture->rgb.data() + static_cast<std::size_t>(first + i) * rowBytes,
                        rows[static_cast<std::size_t>(i)], rowBytes);
        }
    }
    return true;
}

void writeFile(const fs::path& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Kind {
    const char* name;
    vantrel::bench::Screenshot (*make)(std::uint32_t seed, int width, int height);
};

enum PngDecoder { kLibpng, kStreaming, kOneGo, kBands, kPngDecoders };
constexpr const char* kPngDecoderNames[kPngDecoders] = {
    "libpng 1.6 (the reader before)",
    "libspng, zlib as rows come",
    "libspng + libdeflate (readPng)",
    "the same in 64-row bands",
};

// Times every decoder on `pictures` pictures of `kind`; false when one
// decodes a picture differently from its BMP file.
bool timeKind(const Kind& kind, const fs::path& folder, int rounds, int pictures) {
    std::uintmax_t bmpBytes = 0;
    std::uintmax_t pngBytes = 0;
    for (int p = 0; p < pictures; ++p) {
        const auto shot = kind.make(static_cast<std::uint32_t>(p + 1), vantrel::bench::kWidth,
                                    vantrel::bench::kHeight);
        const auto bmp = vantrel::bench::bmpFile(shot);
        const auto png = vantrel::bench::pngFile(shot);
        writeFile(folder / ("Shot" + std::to_string(p) + ".bmp"), bmp);
        writeFile(folder / ("Shot" + std::to_string(p) + ".png"), png);
        bmpBytes += bmp.size();
        pngBytes += png.size();
    }

    std::vector<double> bmpRead, bmpDecode, pngRead, encode;
    std::vector<double> pngDecode[kPngDecoders];
    Bytes bytes;
    Bytes jpeg;
    Bytes bandBuffer;
    vantrel::image::PngRowBands bands(bandBuffer);
    Picture fromBmp;
    Picture fromPng;
    for (int round = 0; round < rounds; ++round) {
        for (int p = 0; p < pictures; ++p) {
            const fs::path stem = folder / ("Shot" + std::to_string(p));
            auto start = Clock::now();
            if (!vantrel::platform::readFile(stem.string() + ".bmp", bytes)) {
                return false;
            }
            bmpRead.push_back(millisecondsSince(start));
            start = Clock::now();
            const bool bmpDecoded = vantrel::image::readBmp(bytes, fromBmp);
            bmpDecode.push_back(millisecondsSince(start));

            start = Clock::now();
            if (!bmpDecoded || !vantrel::platform::readFile(stem.string() + ".png", bytes)) {
                return false;
            }
            pngRead.push_back(millisecondsSince(start));
            for (int d = 0; d < kPngDecoders; ++d) {
                start = Clock::now();
                bool decoded = false;
                switch (d) {
                case kLibpng:
                    decoded = vantrel::bench::readPngWithLibpng(bytes, fromPng);
                    break;
                case kStreaming:
                    decoded = vantrel::image::readPng(bytes, fromPng, nullptr, 0);
                    break;
                case kOneGo:
                    decoded = vantrel::image::readPng(bytes, fromPng);
                    break;
                default:
                    decoded = decodeInBands(bytes, bands, nullptr);
                    break;
                }
                pngDecode[d].push_back(millisecondsSince(start));
                // The bands are checked once, untimed.
                if (d == kBands && round == 0) {
                    decoded = decodeInBands(bytes, bands, &fromPng);
                }
                if (!decoded || ((d != kBands || round == 0) && fromPng.rgb != fromBmp.rgb)) {
                    std::fprintf(stderr, "vantrel_bench_decode: %s picture %d: %s differs\n",
                                 kind.name, p, kPngDecoderNames[d]);
                    return false;
                }
            }
            start = Clock::now();
            vantrel::image::encodeJpeg(fromBmp, 75, jpeg);
            encode.push_back(millisecondsSince(start));
        }
    }

    std::printf("\n%s: %d pictures of %dx%d, %d rounds; files from the page cache\n", kind.name,
                pictures, vantrel::bench::kWidth, vantrel::bench::kHeight, rounds);
    std::printf("BMP: %.2f MB a file\n", static_cast<double>(bmpBytes) / pictures / 1e6);
    summarise("read file", bmpRead);
    summarise("decode (readBmp)", bmpDecode);
    std::printf("PNG: %.2f MB a file\n", static_cast<double>(pngBytes) / pictures / 1e6);
    summarise("read file", pngRead);
    for (int d = 0; d < kPngDecoders; ++d) {
        summarise(kPngDecoderNames[d], pngDecode[d]);
    }
    std::printf("  readPng / libpng, medians: %.2f; in bands: %.2f (goal: at most 0.50)\n",
                median(pngDecode[kOneGo]) / median(pngDecode[kLibpng]),
                median(pngDecode[kBands]) / median(pngDecode[kLibpng]));
    std::printf("For scale:\n");
    summarise("encode JPEG", encode);
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vantrel_bench_decode [--rounds N] [--pictures K] [--dir FOLDER]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 10;
    int pictures = 3;
    fs::path base = "/var/tmp";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--rounds") {
            rounds = std::atoi(argv[++i]);
        } else if (arg == "--pictures") {
            pictures = std::atoi(argv[++i]);
        } else if (arg == "--dir") {
            base = argv[++i];
        } else {
            return usage();
        }
    }
    if (rounds < 1 || pictures < 1) {
        return usage();
    }
    std::string pattern = (base / "vantrel-decode-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;
    const Kind kinds[] = {
        {"benchmark pictures", vantrel::bench::makeScreenshot},
        {"game-like pictures", vantrel::bench::makeGameScreenshot},
    };
    int status = 0;
    for (const Kind& kind : kinds) {
        if (!timeKind(kind, folder, rounds, pictures)) {
            status = 1;
            break;
        }
    }
    fs::remove_all(folder);
    return status;
}
