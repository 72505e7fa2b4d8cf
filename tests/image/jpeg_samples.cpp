// Encodes test pictures with this build's JPEG writer, for a comparison with
// cjpeg made outside (the Windows build's output against the host's cjpeg):
//
//   jpeg-samples FOLDER WIDTH HEIGHT QUALITY [WIDTH HEIGHT QUALITY...]
//
// writes FOLDER/<width>x<height>-q<quality>.bmp, a picture made by noisyBmp,
// and beside it the .jpg this build makes of it.

#include "bmp_builder.h"
#include "image/bmp_reader.h"
#include "image/jpeg_writer.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: jpeg-samples FOLDER WIDTH HEIGHT QUALITY...\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int i = 2; i + 2 < argc; i += 3) {
        const int width = std::atoi(argv[i]);
        const int height = std::atoi(argv[i + 1]);
        const int quality = std::atoi(argv[i + 2]);
        const std::string name = folder + "/" + argv[i] + "x" + argv[i + 1] + "-q" + argv[i + 2];
        const std::vector<std::uint8_t> bmp = vantrel::image::test::noisyBmp(
            width, height, static_cast<unsigned>(width * 31 + quality));
        vantrel::image::Picture picture;
        std::vector<std::uint8_t> jpeg;
        std::string error;
        if (!vantrel::image::readBmp(bmp, picture, &error) ||
            !vantrel::image::encodeJpeg(picture, quality, jpeg, &error)) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
            return 1;
        }
        vantrel::test::writeBytes(name + ".bmp", bmp);
        vantrel::test::writeBytes(name + ".jpg", jpeg);
    }
    return 0;
}
