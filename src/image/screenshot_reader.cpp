#include "screenshot_reader.h"

#include "bmp_reader.h"
#include "png_reader.h"

namespace vantrel::image {

bool readScreenshot(std::span<const std::uint8_t> file, Picture& picture, std::string* error) {
    if (hasPngSignature(file)) {
        return readPng(file, picture, error);
    }
    // The BMP reader gives the 0-byte file its empty picture.
    if (file.empty() || (file.size() >= 2 && file[0] == 'B' && file[1] == 'M')) {
        return readBmp(file, picture, error);
    }
    if (error) {
        *error = "neither a BMP nor a PNG file";
    }
    return false;
}

} // namespace vantrel::image
