// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <png.h>

#include <cstddef>
#include <new>
#include <utility>

namespace vantrel::tools {

namespace {

// png_longjmp returns to the setjmp in write, which then returns false; the message is dropped.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// This is libpng's write callback, and it appends the bytes to the vector that write registers as
// the io pointer. An allocation failure is turned into png_error so that no exception crosses
// libpng's C frames.
void append(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void flush(png_structp) {}

int colourType(PngColour colour) {
    switch (colour) {
    case PngColour::Grey:
        return PNG_COLOR_TYPE_GRAY;
    case PngColour::GreyAlpha:
        return PNG_COLOR_TYPE_GRAY_ALPHA;
    case PngColour::Palette:
        return PNG_COLOR_TYPE_PALETTE;
    case PngColour::Rgb:
        return PNG_COLOR_TYPE_RGB;
    case PngColour::Rgba:
        return PNG_COLOR_TYPE_RGB_ALPHA;
    }
    // Only a value outside the listed enumerators reaches this line.
    return PNG_COLOR_TYPE_RGB;
}

// Gives the bytes of one packed row. Width 5 Grey at depth 1 is 5 bits, which rounds up to 1 byte;
// width 3 Rgba at depth 16 is 192 bits, or 24 bytes. Palette counts as one channel.
std::size_t minimumStride(const PngImage& image) {
    const std::size_t channels = image.colour == PngColour::GreyAlpha ? 2
                                 : image.colour == PngColour::Rgb     ? 3
                                 : image.colour == PngColour::Rgba    ? 4
                                                                      : 1;
    const std::size_t bits =
        static_cast<std::size_t>(image.width) * channels * static_cast<std::size_t>(image.bitDepth);
    return (bits + 7) / 8;
}

// Everything this frame owns after setjmp is plain data, so the long jump
// from an error skips no destructor.
bool write(png_structp png, png_infop info, const PngImage& image, png_bytepp rows,
           std::vector<std::uint8_t>& out) {
    // setjmp returns nonzero when onError jumps back here.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), image.bitDepth, colourType(image.colour),
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.compressionLevel >= 0) {
        png_set_compression_level(png, image.compressionLevel);
    }
    // The palette lives in this frame, so it stays valid until the rows are written.
    std::array<png_color, 256> palette{};
    if (!image.palette.empty()) {
        for (std::size_t i = 0; i < image.palette.size() && i < palette.size(); ++i) {
            palette[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(image.palette.size()));
    }
    // paletteAlpha wins over transparent. For grey images the first value serves as gray, and the
    // same value also fills red.
    if (!image.paletteAlpha.empty()) {
        png_set_tRNS(png, info, image.paletteAlpha.data(),
                     static_cast<int>(image.paletteAlpha.size()), nullptr);
    } else if (image.transparent) {
        png_color_16 colour{};
        colour.gray = (*image.transparent)[0];
        colour.red = (*image.transparent)[0];
        colour.green = (*image.transparent)[1];
        colour.blue = (*image.transparent)[2];
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // libpng needs the info, then the rows, then the end, in that order.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngImage& image) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0) {
        return out;
    }
    // The stride comes from the buffer size. For example, 20 bytes at height 2 gives 10; RGB width
    // 3 needs 9, so the last byte of each row is ignored. A stride below the minimum is refused.
    const std::size_t stride = image.rows.size() / static_cast<std::size_t>(image.height);
    if (stride < minimumStride(image)) {
        return out;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng only reads the rows it is given.
        rows[y] = const_cast<png_bytep>(image.rows.data() + y * stride);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // If either struct failed to be created, write is never called and out stays empty.
    const bool written = info != nullptr && write(png, info, image, rows.data(), out);
    png_destroy_write_struct(&png, &info);
    // A failed write can leave part of a file in out, so that partial output is discarded.
    if (!written) {
        out.clear();
    }
    return out;
}

// The defaults of PngImage give 8-bit non-interlaced RGB, and rgb is moved in without copying.
std::vector<std::uint8_t> encodeRgbPng(int width, int height, std::vector<std::uint8_t> rgb) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.rows = std::move(rgb);
    return encodePng(image);
}

} // namespace vantrel::tools
