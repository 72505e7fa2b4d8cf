// SPDX-License-Identifier: MIT
#pragma once

#include "picture.h"
#include "picture_source.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vantrel::image {

// True when `file` starts with the 8-byte PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> file);

// Rows whose compressed stream inflates to at most this many bytes (filter
// bytes included) are inflated in one go by libdeflate, which is about twice
// as fast as zlib on noisy pictures and many times faster on flat ones, into a
// buffer of that size. Larger ones are inflated by zlib a few rows at a time,
// as they are decoded. Either way libspng decodes the rows; the pictures and
// the verdict on a damaged file are the same.
inline constexpr std::uint64_t kPngInflateInOneGo = std::uint64_t{128} << 20;

// Decodes a PNG file of any colour type and bit depth, interlaced or not, into
// a 24-bit picture. Alpha is dropped: screenshots are opaque; 16-bit samples
// are rounded to the nearest 8-bit value. A file that is damaged, truncated or
// describes a picture too large to decode gives false and a short reason in
// `error`, and leaves `picture` empty. Besides the picture it takes a buffer
// for the inflated rows (see kPngInflateInOneGo), freed on return.
bool readPng(std::span<const std::uint8_t> file, Picture& picture, std::string* error = nullptr);

// The same with another bound for inflating in one go; 0 inflates every file
// a few rows at a time.
bool readPng(std::span<const std::uint8_t> file, Picture& picture, std::string* error,
             std::uint64_t inflateInOneGoUpTo);

// The rows of a PNG file held in memory, decoded from the top down a band at a
// time as the encoder asks for them, so that no decoded picture is needed.
// The pixels are those readPng gives, byte for byte.
//
// It decodes into `buffer`, which its user keeps from file to file. open()
// reads the header and checks the sizes before anything the size of the
// picture is allocated, and bufferBytes() then says how much `buffer` takes:
// a band of rows, and, for rows inflated in one go, the inflated rows and a
// copy of the compressed ones when the file splits them into several chunks.
// Its user may give `buffer` that room before the first band; from the first
// band on, until the next open(), `buffer` is this object's. libspng and zlib
// work in a few rows besides (at most 3 x width x 8 bytes and 64 KiB).
class PngRowBands final : public PictureSource {
public:
    explicit PngRowBands(std::vector<std::uint8_t>& buffer,
                         std::uint64_t inflateInOneGoUpTo = kPngInflateInOneGo);
    ~PngRowBands() override;
    PngRowBands(const PngRowBands&) = delete;
    PngRowBands& operator=(const PngRowBands&) = delete;

    // Reads the header of `file`, which must stay as it is until the last
    // band. False, with a reason in `error`, for a file whose header readPng
    // refuses; a fault further in shows when its band is asked for.
    bool open(std::span<const std::uint8_t> file, std::string* error = nullptr);

    // False for an interlaced file: its rows come in seven passes over the
    // whole picture, so no band is done before the last pass. readPng decodes
    // those.
    bool inBands() const;
    int width() const override;
    int height() const override;
    bool bgr() const override { return false; }
    // The bytes `buffer` takes for the bands of the file opened.
    std::uint64_t bufferBytes() const;

    // Rows `first` .. `first + count - 1` as 24-bit red, green, blue pixels;
    // bands come one after the other from the top, at most kRowsPerBand rows
    // each, as encodeJpeg asks for them. False when the file turns out damaged
    // or cut short there (for the last band also after its last row), or the
    // bands come out of order; error() says why.
    bool band(int first, int count, const std::uint8_t** rows) override;
    const std::string& error() const;

private:
    class Decoder;

    bool fail(std::string reason);

    std::vector<std::uint8_t>& buffer_;
    const std::uint64_t inflateInOneGoUpTo_;
    std::unique_ptr<Decoder> decoder_;
    std::string error_;
    int nextRow_ = 0;
    bool started_ = false;
    bool failed_ = true;
};

} // namespace vantrel::image
