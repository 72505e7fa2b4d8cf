// SPDX-License-Identifier: MIT
// Encodes test pictures with this build's readers and JPEG writer, for a
// comparison with cjpeg made outside (the Windows build's output against the
// host's cjpeg):
//
//   jpeg-samples FOLDER bmp|engine|png WIDTH HEIGHT QUALITY [WIDTH HEIGHT QUALITY...]
//
// For each case it writes FOLDER/<width>x<height>-q<quality> with the ending of
// the format: a BMP made by noisyBmp (engine: with unpadded rows, as the game's
// engine writes them, which cjpeg cannot read), or a 16-bit RGBA interlaced PNG
// of such pixels with finer samples; beside it the .jpg this build makes of
// that file, and for the engine's BMP and the PNG the same samples as a PPM,
// which cjpeg reads.

#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "png-writer/png_writer.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The picture's samples widened to 16 bits with low bits of their own, as a
// PNG to read and as a PPM for cjpeg.
void pngAndPpm(const vantrel::image::Picture& picture, Bytes& png, std::string& ppm) {
    vantrel::tools::PngImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.colour = vantrel::tools::PngColour::Rgba;
    image.bitDepth = 16;
    image.interlaced = true;
    Bytes samples;
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        const unsigned fine = static_cast<unsigned>((i * 7919) % 257);
        const unsigned value = picture.rgb[i] * 257u;
        put16(samples, value + fine <= 65535 ? value + fine : value - fine);
        if (i % 3 == 2) {
            put16(samples, static_cast<unsigned>(i * 31 % 65536));
        }
    }
    ppm =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n65535\n";
    for (std::size_t i = 0; i < samples.size(); i += 8) {
        ppm.append(reinterpret_cast<const char*>(samples.data() + i), 6);
    }
    image.rows = std::move(samples);
    png = vantrel::tools::encodePng(image);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view format = argc > 2 ? argv[2] : "";
    if (argc < 6 || (argc - 3) % 3 != 0 ||
        (format != "bmp" && format != "engine" && format != "png")) {
        std::fprintf(stderr, "usage: jpeg-samples FOLDER bmp|engine|png WIDTH HEIGHT QUALITY...\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 3; i + 2 < argc; i += 3) {
        const int width = std::atoi(argv[i]);
        const int height = std::atoi(argv[i + 1]);
        const int quality = std::atoi(argv[i + 2]);
        const std::string name = folder + "/" + argv[i] + "x" + argv[i + 1] + "-q" + argv[i + 2];
        const Bytes bmp = vantrel::image::test::noisyBmp(
            width, height, static_cast<unsigned>(width * 31 + quality), format != "engine");
        vantrel::image::Picture picture;
        Bytes jpeg;
        std::string error;
        Bytes file = bmp;
        if (format == "png") {
            std::string ppm;
            if (!vantrel::image::readBmp(bmp, picture, &error)) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
                return 1;
            }
            pngAndPpm(picture, file, ppm);
            vantrel::test::writeText(name + ".ppm", ppm);
        }
        if (format == "engine") {
            if (!vantrel::image::readBmp(bmp, picture, &error)) {
                std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
                return 1;
            }
            std::string ppm =
                "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
            ppm.append(picture.rgb.begin(), picture.rgb.end());
            vantrel::test::writeText(name + ".ppm", ppm);
        }
        if (!vantrel::image::readScreenshot(file, picture, &error) ||
            !vantrel::image::encodeJpeg(picture, quality, jpeg, &error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        vantrel::test::writeBytes(name + (format == "png" ? ".png" : ".bmp"), file);
        vantrel::test::writeBytes(name + ".jpg", jpeg);
    }
    return 0;
}
