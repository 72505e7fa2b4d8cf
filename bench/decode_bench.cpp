// Times the decoding of full-HD screenshots saved as PNG, as the game's patch
// 3374 and later save them (libpng's default compression), against the
// reading of the same pictures saved as BMP, as earlier versions save them.
// Each figure is one picture: the file read from the page cache, and the
// decoding of its bytes into the picture the JPEG writer takes. The JPEG
// encoding of the picture at quality 75 is timed too, for scale.
//
//   vantrel_bench_decode [--rounds N] [--pictures K] [--dir FOLDER]

#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/picture.h"
#include "image/png_reader.h"
#include "platform/file_system.h"
#include "screenshot_picture.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

struct Timings {
    std::vector<double> read;   // milliseconds
    std::vector<double> decode; // milliseconds
};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void summarise(const char* what, std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::printf("  %-22s min %7.2f ms  median %7.2f ms  max %7.2f ms\n", what, values.front(),
                values[values.size() / 2], values.back());
}

using Decoder = bool (*)(std::span<const std::uint8_t>, Picture&, std::string*);

bool timeOne(const fs::path& file, Decoder decode, std::vector<std::uint8_t>& bytes,
             Picture& picture, Timings& timings) {
    auto start = Clock::now();
    if (!vantrel::platform::readFile(file.string(), bytes)) {
        return false;
    }
    timings.read.push_back(millisecondsSince(start));
    start = Clock::now();
    const bool decoded = decode(bytes, picture, nullptr);
    timings.decode.push_back(millisecondsSince(start));
    return decoded;
}

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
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

    std::uintmax_t bmpBytes = 0;
    std::uintmax_t pngBytes = 0;
    for (int p = 0; p < pictures; ++p) {
        const auto shot = vantrel::bench::makeScreenshot(static_cast<std::uint32_t>(p + 1));
        const auto bmp = vantrel::bench::bmpFile(shot);
        const auto png = vantrel::bench::pngFile(shot);
        writeFile(folder / ("Shot" + std::to_string(p) + ".bmp"), bmp);
        writeFile(folder / ("Shot" + std::to_string(p) + ".png"), png);
        bmpBytes += bmp.size();
        pngBytes += png.size();
    }

    Timings bmp;
    Timings png;
    std::vector<double> encode;
    std::vector<std::uint8_t> jpeg;
    std::vector<std::uint8_t> bytes;
    Picture fromBmp;
    Picture fromPng;
    int status = 0;
    for (int round = 0; round < rounds && status == 0; ++round) {
        for (int p = 0; p < pictures; ++p) {
            const fs::path stem = folder / ("Shot" + std::to_string(p));
            if (!timeOne(stem.string() + ".bmp", vantrel::image::readBmp, bytes, fromBmp, bmp) ||
                !timeOne(stem.string() + ".png", vantrel::image::readPng, bytes, fromPng, png) ||
                fromBmp.rgb != fromPng.rgb) {
                std::fprintf(stderr, "vantrel_bench_decode: picture %d did not decode alike\n", p);
                status = 1;
                break;
            }
            const auto start = Clock::now();
            vantrel::image::encodeJpeg(fromPng, 75, jpeg);
            encode.push_back(millisecondsSince(start));
        }
    }
    fs::remove_all(folder);
    if (status != 0) {
        return status;
    }

    std::printf("%d pictures of %dx%d, %d rounds; files from the page cache\n", pictures,
                vantrel::bench::kWidth, vantrel::bench::kHeight, rounds);
    std::printf("BMP: %.2f MB a file\n", static_cast<double>(bmpBytes) / pictures / 1e6);
    summarise("read file", bmp.read);
    summarise("decode (readBmp)", bmp.decode);
    std::printf("PNG: %.2f MB a file\n", static_cast<double>(pngBytes) / pictures / 1e6);
    summarise("read file", png.read);
    summarise("decode (readPng)", png.decode);
    std::printf("For scale:\n");
    summarise("encode JPEG", encode);
    return 0;
}
