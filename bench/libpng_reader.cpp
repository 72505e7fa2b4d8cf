// SPDX-License-Identifier: MIT
// The PNG reader before libspng, on libpng 1.6, kept to time against: the
// goal is half its time a picture.

#include "libpng_reader.h"

#include "image/png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

namespace vantrel::bench {

using image::kMaxCompressedPixels;
using image::kMaxDimension;
using image::Picture;

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate makes at most 258 bytes of one 2-bit match, so a compressed byte
// stands for at most 1032 bytes of rows.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Chunk length, type and CRC around a chunk's data.
constexpr std::size_t kChunkFrame = 12;

// What libpng reads from and leaves its error message in. Plain data only:
// libpng leaves an error by a long jump, which must not skip a destructor.
struct Stream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    char message[160] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* stream = static_cast<Stream*>(png_get_error_ptr(png));
    std::snprintf(stream->message, sizeof stream->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about what libpng reads past, such as a damaged text chunk.
void onWarning(png_structp, png_const_charp) {}

void readFromStream(png_structp png, png_bytep out, std::size_t length) {
    auto* stream = static_cast<Stream*>(png_get_io_ptr(png));
    if (length > stream->size - stream->position) {
        png_error(png, "file is truncated");
    }
    std::memcpy(out, stream->data + stream->position, length);
    stream->position += length;
}

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// The length of the compressed rows (all IDAT data) as far as the file holds
// them. Only a bound: libpng checks the chunks themselves.
std::uint64_t compressedLength(std::span<const std::uint8_t> file) {
    std::uint64_t total = 0;
    std::size_t at = sizeof kSignature;
    while (file.size() - at >= kChunkFrame) {
        const std::uint64_t length = be32(file.data() + at);
        const std::uint8_t* type = file.data() + at + 4;
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        const std::uint64_t room = file.size() - at - kChunkFrame;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            total += std::min(length, room);
        }
        if (length > room) {
            break;
        }
        at += kChunkFrame + static_cast<std::size_t>(length);
    }
    return total;
}

// libpng's read and info structures, destroyed on every way out.
class Reader {
public:
    explicit Reader(Stream& stream)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, onError, onWarning)) {
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
            png_set_read_fn(png_, &stream, readFromStream);
            // Only the header, the palette and the rows make the picture.
            // Every other chunk is skipped unread: libpng would otherwise
            // allocate what a chunk's length claims before it finds the file
            // too short, a gigabyte for a damaged length field.
            png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        }
    }
    ~Reader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Every check of the picture's size comes before the picture is allocated.
// After setjmp only libpng's structures and `picture`, which outlive this
// frame, change, so the long jump from an error leaves nothing half-built.
bool decode(png_structp png, png_infop info, std::uint64_t compressed, Picture& picture) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_info(png, info);
    const std::uint64_t width = png_get_image_width(png, info);
    const std::uint64_t height = png_get_image_height(png, info);
    if (width > kMaxDimension || height > kMaxDimension) {
        png_error(png, "picture larger than a JPEG can hold");
    }
    const std::uint64_t storedBits =
        width * height * png_get_channels(png, info) * png_get_bit_depth(png, info);
    if (width * height > kMaxCompressedPixels ||
        (storedBits + 7) / 8 > (compressed + 1) * kMaxInflateRatio) {
        png_error(png, "dimensions too large for the compressed data");
    }

    // Palette and low-depth grey to 8 bits, 16 bits rounded to 8, grey to RGB.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (png_get_rowbytes(png, info) != rowBytes) {
        png_error(png, "rows do not decode to 24-bit pixels");
    }

    // Every byte is written below; resizing keeps a reused buffer's memory.
    picture.rgb.resize(rowBytes * static_cast<std::size_t>(height));
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    // An interlaced picture comes in passes, each adding pixels to every row.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t y = 0; y < height; ++y) {
            png_read_row(png, picture.rgb.data() + y * rowBytes, nullptr);
        }
    }
    // The chunks after the rows are read too: a file cut short after its last
    // row is still damaged.
    png_read_end(png, nullptr);
    return true;
}

// Leaves the picture empty, so a failed read never passes for a picture.
bool fail(Picture& picture, std::string* error, std::string reason) {
    picture.width = 0;
    picture.height = 0;
    picture.rgb.clear();
    if (error) {
        *error = std::move(reason);
    }
    return false;
}

} // namespace

bool readPngWithLibpng(std::span<const std::uint8_t> file, Picture& picture, std::string* error) {
    if (!image::hasPngSignature(file)) {
        return fail(picture, error, "not a PNG file: the signature is missing");
    }
    Stream stream;
    stream.data = file.data();
    stream.size = file.size();
    Reader reader(stream);
    if (!reader.valid()) {
        return fail(picture, error, "out of memory");
    }
    if (!decode(reader.png(), reader.info(), compressedLength(file), picture)) {
        return fail(picture, error, stream.message);
    }
    return true;
}

} // namespace vantrel::bench
