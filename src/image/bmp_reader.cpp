// SPDX-License-Identifier: MIT
#include "bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::image {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

// Header sizes of the device-independent bitmap variants we read.
constexpr std::uint32_t kCoreHeader = 12;  // OS/2 1.x BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER
constexpr std::uint32_t kV2Header = 52;    // RGB masks inside the header
constexpr std::uint32_t kV3Header = 56;    // RGBA masks inside the header
constexpr std::uint32_t kOs2V2Header = 64; // OS/2 2.x BITMAPINFOHEADER2
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// A run-length pair describes at most 255 pixels in 2 bytes.
constexpr std::uint64_t kMaxRunLength = 255;

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool fail(std::string* error, std::string reason) {
    if (error) {
        *error = std::move(reason);
    }
    return false;
}

struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    unsigned bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::size_t paletteOffset = 0;
    std::size_t paletteEntrySize = 4;
    std::size_t pixelOffset = 0;
    std::array<std::uint32_t, 3> masks{}; // red, green, blue
};

using Palette = std::array<std::uint8_t, 256 * 3>;

// Maps one bit-field channel to 0..255, rounding to the nearest value.
class Channel {
public:
    explicit Channel(std::uint32_t mask) {
        if (mask == 0) {
            return; // an absent channel reads as 0
        }
        shift_ = static_cast<unsigned>(std::countr_zero(mask));
        mask_ = mask;
        unsigned bits = static_cast<unsigned>(std::popcount(mask));
        // Wider channels keep their top 16 bits, which is far beyond 8-bit precision.
        if (bits > 16) {
            shift_ += bits - 16;
            bits = 16;
        }
        const std::uint32_t max = (1u << bits) - 1;
        scale_.resize(max + 1);
        for (std::uint32_t v = 0; v <= max; ++v) {
            scale_[v] = static_cast<std::uint8_t>((v * 255u + max / 2) / max);
        }
        valueMask_ = max;
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        return scale_.empty() ? 0 : scale_[((pixel & mask_) >> shift_) & valueMask_];
    }

private:
    std::uint32_t mask_ = 0;
    unsigned shift_ = 0;
    std::uint32_t valueMask_ = 0;
    std::vector<std::uint8_t> scale_;
};

bool contiguous(std::uint32_t mask) {
    if (mask == 0) {
        return true;
    }
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

bool parseHeader(std::span<const std::uint8_t> file, Header& h, std::string* error) {
    if (file.size() < kFileHeaderSize) {
        return fail(error, "file is shorter than the BMP file header");
    }
    const std::uint8_t* p = file.data();
    if (p[0] != 'B' || p[1] != 'M') {
        return fail(error, "not a BMP file: the signature is not \"BM\"");
    }
    const std::uint32_t pixelOffset = le32(p + 10);
    if (file.size() < kFileHeaderSize + 4) {
        return fail(error, "file ends before the bitmap header");
    }
    const std::uint32_t headerSize = le32(p + kFileHeaderSize);
    switch (headerSize) {
    case kCoreHeader:
    case kInfoHeader:
    case kV2Header:
    case kV3Header:
    case kOs2V2Header:
    case kV4Header:
    case kV5Header:
        break;
    default:
        return fail(error, "unsupported bitmap header size " + std::to_string(headerSize));
    }
    if (file.size() < kFileHeaderSize + headerSize) {
        return fail(error, "file ends inside the bitmap header");
    }
    const std::uint8_t* b = p + kFileHeaderSize;
    unsigned planes = 0;
    if (headerSize == kCoreHeader) {
        h.width = le16(b + 4);
        h.height = le16(b + 6);
        planes = le16(b + 8);
        h.bitCount = le16(b + 10);
        h.paletteEntrySize = 3;
    } else {
        h.width = static_cast<std::int32_t>(le32(b + 4));
        const auto height = static_cast<std::int32_t>(le32(b + 8));
        if (height == std::numeric_limits<std::int32_t>::min()) {
            return fail(error, "height out of range");
        }
        h.topDown = height < 0;
        h.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
        planes = le16(b + 12);
        h.bitCount = le16(b + 14);
        h.compression = le32(b + 16);
        h.sizeImage = le32(b + 20);
        h.colorsUsed = le32(b + 32);
    }
    if (h.width < 0) {
        return fail(error, "negative width");
    }
    if (planes != 1) {
        return fail(error, "bitmap has " + std::to_string(planes) + " planes instead of 1");
    }
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return fail(error, "unsupported bit depth " + std::to_string(h.bitCount));
    }

    std::size_t headerEnd = kFileHeaderSize + headerSize;
    // OS/2 2.x uses 3 and 4 for Huffman 1D and RLE24, which we do not read.
    const bool os2 = headerSize == kCoreHeader || headerSize == kOs2V2Header;
    bool compressionFits = false;
    switch (h.compression) {
    case kBiRgb:
        compressionFits = true;
        break;
    case kBiRle8:
        compressionFits = h.bitCount == 8;
        break;
    case kBiRle4:
        compressionFits = h.bitCount == 4;
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        compressionFits = !os2 && (h.bitCount == 16 || h.bitCount == 32);
        break;
    default:
        break;
    }
    if (!compressionFits) {
        return fail(error, "unsupported compression " + std::to_string(h.compression) + " at " +
                               std::to_string(h.bitCount) + " bits per pixel");
    }

    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        // A 40-byte header is followed by the masks; larger headers hold them.
        const std::uint8_t* masks = b + kInfoHeader;
        if (headerSize == kInfoHeader) {
            headerEnd += h.compression == kBiAlphaBitfields ? 16 : 12;
            if (file.size() < headerEnd) {
                return fail(error, "file ends inside the bit masks");
            }
        }
        const std::uint64_t pixelRange =
            h.bitCount == 32 ? 0xFFFFFFFFull : (1ull << h.bitCount) - 1;
        for (std::size_t i = 0; i < 3; ++i) {
            h.masks[i] = le32(masks + 4 * i);
            if (!contiguous(h.masks[i]) || (h.masks[i] & ~pixelRange) != 0) {
                return fail(error, "unusable bit mask");
            }
        }
    } else if (h.bitCount == 16) {
        h.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (h.bitCount == 32) {
        h.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    }

    if (pixelOffset > file.size()) {
        return fail(error, "pixel data offset points past the end of the file");
    }
    if (pixelOffset < headerEnd) {
        return fail(error, "pixel data offset points into the header");
    }
    h.paletteOffset = headerEnd;
    h.pixelOffset = pixelOffset;
    return true;
}

// Colours the file provides, black for the rest, so any index is safe to look up.
Palette readPalette(std::span<const std::uint8_t> file, const Header& h) {
    Palette palette{};
    const std::size_t indexable = std::size_t{1} << h.bitCount;
    std::size_t count =
        h.colorsUsed != 0 ? std::min<std::size_t>(h.colorsUsed, indexable) : indexable;
    count = std::min(count, (h.pixelOffset - h.paletteOffset) / h.paletteEntrySize);
    const std::uint8_t* entry = file.data() + h.paletteOffset;
    for (std::size_t i = 0; i < count; ++i, entry += h.paletteEntrySize) {
        palette[i * 3 + 0] = entry[2];
        palette[i * 3 + 1] = entry[1];
        palette[i * 3 + 2] = entry[0];
    }
    return palette;
}

std::uint8_t* rowStart(Picture& picture, std::int64_t fileRow, bool topDown) {
    const std::int64_t row = topDown ? fileRow : picture.height - 1 - fileRow;
    return picture.rgb.data() +
           static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) * 3;
}

// Blue, green, red in each pixel's first three bytes: 24-bit pixels, or 32-bit
// ones whose fourth byte is unused. A template argument keeps the step a
// constant in this, the screenshots' hot loop.
template <int PixelBytes>
void decodeBgr(const std::uint8_t* src, std::size_t stride, bool topDown, Picture& picture) {
    for (std::int64_t y = 0; y < picture.height; ++y) {
        std::uint8_t* d = rowStart(picture, y, topDown);
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < picture.width; ++x, s += PixelBytes, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

void decodeMasked(const std::uint8_t* src, std::size_t stride, const Header& h, Picture& picture) {
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const bool wide = h.bitCount == 32;
    for (std::int64_t y = 0; y < picture.height; ++y) {
        std::uint8_t* d = rowStart(picture, y, h.topDown);
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < picture.width; ++x, d += 3) {
            std::uint32_t pixel;
            if (wide) {
                pixel = le32(s);
                s += 4;
            } else {
                pixel = le16(s);
                s += 2;
            }
            d[0] = red(pixel);
            d[1] = green(pixel);
            d[2] = blue(pixel);
        }
    }
}

void decodeIndexed(const std::uint8_t* src, std::size_t stride, const Header& h,
                   const Palette& palette, Picture& picture) {
    const unsigned bits = h.bitCount;
    const unsigned perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (std::int64_t y = 0; y < picture.height; ++y) {
        std::uint8_t* d = rowStart(picture, y, h.topDown);
        const std::uint8_t* s = src + static_cast<std::size_t>(y) * stride;
        int x = 0;
        while (x < picture.width) {
            const unsigned byte = *s++;
            for (unsigned i = 0; i < perByte && x < picture.width; ++i, ++x, d += 3) {
                // The leftmost pixel sits in the highest bits.
                const unsigned index = (byte >> (8 - bits * (i + 1))) & valueMask;
                const std::uint8_t* c = palette.data() + index * 3;
                d[0] = c[0];
                d[1] = c[1];
                d[2] = c[2];
            }
        }
    }
}

// Run-length data: pairs of (count, index) runs, or escapes after a zero count:
// 0 end of line, 1 end of bitmap, 2 delta (dx, dy), n >= 3 that many literal
// indices padded to a 16-bit boundary. Pixels it never reaches stay black, and
// data that simply stops, or ends a line or the bitmap early, ends the bitmap
// there: the format allows both. A run, literal or delta that reaches past its
// row or past the picture's last row is damage, and the file is refused rather
// than shown with holes; only the spare half of a row's last byte may be
// counted in a 4-bit run, as encoders that count whole bytes do.
bool decodeRle(std::span<const std::uint8_t> data, const Header& h, const Palette& palette,
               Picture& picture, std::string* error) {
    const bool four = h.compression == kBiRle4;
    const std::int64_t width = picture.width;
    const std::int64_t height = picture.height;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::uint8_t* row = rowStart(picture, 0, h.topDown);
    const std::int64_t spare = four && width % 2 == 1 ? 1 : 0;
    auto put = [&](unsigned index) {
        if (x < width) {
            const std::uint8_t* c = palette.data() + index * 3;
            std::uint8_t* d = row + x * 3;
            d[0] = c[0];
            d[1] = c[1];
            d[2] = c[2];
        }
        ++x;
    };
    auto nextRow = [&](std::int64_t rows) {
        y += rows;
        if (y < height) {
            row = rowStart(picture, y, h.topDown);
        }
    };

    std::size_t pos = 0;
    const std::size_t size = data.size();
    while (pos + 2 <= size) {
        const unsigned count = data[pos];
        const unsigned value = data[pos + 1];
        pos += 2;
        if (count == 0 && value == 1) {
            return true;
        }
        // Past the last row only the end of the bitmap may follow.
        if (y >= height) {
            return fail(error, "run-length data goes on past the picture's last row");
        }
        if (count > 0) {
            if (count > width + spare - x) {
                return fail(error, "run-length run reaches past the end of a row");
            }
            for (unsigned i = 0; i < count; ++i) {
                put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
            }
        } else if (value == 0) {
            x = 0;
            nextRow(1);
        } else if (value == 2) {
            if (pos + 2 > size) {
                return true;
            }
            const unsigned dx = data[pos];
            const unsigned dy = data[pos + 1];
            pos += 2;
            if (dx > width - std::min(x, width) || dy > height - y) {
                return fail(error, "run-length delta moves past the picture");
            }
            x += dx;
            if (dy > 0) {
                nextRow(dy);
            }
        } else {
            if (value > width + spare - x) {
                return fail(error, "run-length literal reaches past the end of a row");
            }
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            const std::size_t available = std::min(bytes, size - pos);
            const unsigned pixels = static_cast<unsigned>(
                four ? std::min<std::size_t>(value, available * 2) : available);
            for (unsigned i = 0; i < pixels; ++i) {
                const unsigned byte = data[pos + (four ? i / 2 : i)];
                put(four ? ((i & 1) ? byte & 0x0F : byte >> 4) : byte);
            }
            pos += std::min(bytes + (bytes & 1), size - pos);
        }
    }
    return true;
}

// The step between the rows of an uncompressed bitmap of at least one pixel,
// in `stride`; false when the `available` bytes after the pixel offset do not
// hold them all. Rows are padded to 4 bytes, but the last row may come without
// its padding. The game's engine writes its 24-bit screenshots with no padding
// at all: where the padded rows do not fit and the pixel data is exactly
// width x 3 bytes a row, those are its rows.
bool rowsFit(const Header& h, std::uint64_t available, std::uint64_t& stride) {
    const std::uint64_t width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t height = static_cast<std::uint64_t>(h.height);
    const std::uint64_t rowBits = width * h.bitCount; // below 2^37
    stride = (rowBits + 31) / 32 * 4;
    const std::uint64_t lastRow = (rowBits + 7) / 8;
    // Divided rather than multiplied, so no size can overflow.
    if (lastRow <= available && height - 1 <= (available - lastRow) / stride) {
        return true;
    }
    if (h.bitCount == 24 && h.compression == kBiRgb && available % lastRow == 0 &&
        available / lastRow == height) {
        stride = lastRow;
        return true;
    }
    return false;
}

} // namespace

bool bmpRowPlace(std::span<const std::uint8_t> head, std::uint64_t fileSize, BmpRowPlace& place) {
    Header h;
    std::uint64_t stride = 0;
    if (head.empty() || head.size() > fileSize || !parseHeader(head, h, nullptr) ||
        h.bitCount != 24 || h.compression != kBiRgb || h.width <= 0 || h.height <= 0 ||
        static_cast<std::uint64_t>(h.width) > kMaxDimension ||
        static_cast<std::uint64_t>(h.height) > kMaxDimension ||
        !rowsFit(h, fileSize - h.pixelOffset, stride)) {
        return false;
    }
    place.offset = h.pixelOffset;
    place.stride = stride;
    place.width = static_cast<int>(h.width);
    place.height = static_cast<int>(h.height);
    place.topDown = h.topDown;
    return true;
}

bool bmpPixelRows(std::span<const std::uint8_t> file, PixelRows& rows) {
    BmpRowPlace place;
    if (!bmpRowPlace(file, file.size(), place)) {
        return false;
    }
    const auto step = static_cast<std::ptrdiff_t>(place.stride);
    const std::uint8_t* pixels = file.data() + place.offset;
    rows.top = place.topDown ? pixels : pixels + step * (place.height - 1);
    rows.stride = place.topDown ? step : -step;
    rows.width = place.width;
    rows.height = place.height;
    rows.bgr = true;
    return true;
}

bool readBmp(std::span<const std::uint8_t> file, Picture& picture, std::string* error) {
    if (file.empty()) {
        picture.width = 0;
        picture.height = 0;
        picture.rgb.clear();
        return true;
    }
    Header h;
    if (!parseHeader(file, h, error)) {
        return false;
    }

    const std::uint64_t width = static_cast<std::uint64_t>(h.width);
    const std::uint64_t height = static_cast<std::uint64_t>(h.height);
    const std::uint64_t available = file.size() - h.pixelOffset;
    if (width > kMaxDimension || height > kMaxDimension) {
        return fail(error, "picture larger than a JPEG can hold");
    }
    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    std::uint64_t rleSize = 0;
    std::uint64_t stride = 0;
    if (rle) {
        rleSize = h.sizeImage != 0 ? h.sizeImage : available;
        if (rleSize > available) {
            return fail(error, "compressed image size runs past the end of the file");
        }
        // Width and height are below 2^31, so their product cannot overflow.
        if (width * height > rleSize / 2 * kMaxRunLength || width * height > kMaxCompressedPixels) {
            return fail(error, "dimensions too large for the compressed data");
        }
    } else if (width > 0 && height > 0 && !rowsFit(h, available, stride)) {
        return fail(error, "file is too short for the picture's pixel data");
    }

    const std::uint64_t bytes = width * height * 3;
    if (bytes > picture.rgb.max_size()) {
        return fail(error, "picture too large");
    }
    picture.width = static_cast<int>(h.width);
    picture.height = static_cast<int>(h.height);
    if (bytes == 0) {
        picture.rgb.clear();
        return true;
    }

    const std::uint8_t* pixels = file.data() + h.pixelOffset;
    if (rle) {
        // Unreached pixels must be black, so start from a cleared buffer.
        picture.rgb.assign(static_cast<std::size_t>(bytes), 0);
        if (!decodeRle(std::span(pixels, static_cast<std::size_t>(rleSize)), h,
                       readPalette(file, h), picture, error)) {
            picture.width = 0;
            picture.height = 0;
            picture.rgb.clear();
            return false;
        }
        return true;
    }

    // Every byte is written below; resizing keeps a reused buffer's memory.
    picture.rgb.resize(static_cast<std::size_t>(bytes));
    const auto rowStride = static_cast<std::size_t>(stride);
    if (h.bitCount == 24) {
        decodeBgr<3>(pixels, rowStride, h.topDown, picture);
    } else if (h.bitCount == 32 && h.masks[0] == 0x00FF0000 && h.masks[1] == 0x0000FF00 &&
               h.masks[2] == 0x000000FF) {
        decodeBgr<4>(pixels, rowStride, h.topDown, picture);
    } else if (h.bitCount >= 16) {
        decodeMasked(pixels, rowStride, h, picture);
    } else {
        decodeIndexed(pixels, rowStride, h, readPalette(file, h), picture);
    }
    return true;
}

} // namespace vantrel::image
