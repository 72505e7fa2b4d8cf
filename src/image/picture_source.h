// SPDX-License-Identifier: MIT
#pragma once

#include "jpeg_writer.h"
#include "picture.h"

namespace vantrel::image {

// A picture handed to the encoder a band of rows at a time, from the top down,
// whatever holds it: a file read a band at a time, a PNG file decoded a band
// at a time (PngRowBands), or rows in memory (RowsInMemory).
class PictureSource : public RowBands {
public:
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Each pixel as blue, green, red, a BMP file's order, rather than red,
    // green, blue.
    virtual bool bgr() const = 0;
};

// Rows that lie in memory: an uncompressed BMP file's where they lie, or a
// decoded picture's.
class RowsInMemory final : public PictureSource {
public:
    explicit RowsInMemory(const PixelRows& rows) : rows_(rows) {}
    // A decoded picture's rows; `picture` must outlive this object.
    explicit RowsInMemory(const Picture& picture);

    int width() const override { return rows_.width; }
    int height() const override { return rows_.height; }
    bool bgr() const override { return rows_.bgr; }
    bool band(int first, int count, const std::uint8_t** rows) override;

private:
    PixelRows rows_;
};

// Encodes the picture `source` gives, as encodeJpeg does a picture.
bool encodeJpeg(PictureSource& source, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error = nullptr);

} // namespace vantrel::image
