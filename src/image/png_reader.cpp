// SPDX-License-Identifier: MIT
#include "png_reader.h"

#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace vantrel::image {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate makes at most 258 bytes of one 2-bit match, so a compressed byte
// stands for at most 1032 bytes of rows.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// Chunk length, type and CRC around a chunk's data.
constexpr std::size_t kChunkFrame = 12;
// A stored deflate block: a 5-byte header, then up to 65535 bytes as they are.
constexpr std::size_t kStoredHeader = 5;
constexpr std::size_t kStoredData = 65535;
// Rows inflated in one go go to libspng in one chunk, whose length must stay
// below 2^31 with the blocks' headers.
constexpr std::uint64_t kMaxInOneChunk = 0x7F000000;
// Where each Adam7 pass starts and how far it steps, across and down.
constexpr int kPassX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassY[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

void putBe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

bool isType(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Four letters, the first in lower case: a chunk that a decoder may pass by.
// Only the header, the palette and the rows make the picture, so every other
// chunk is skipped unread, as libpng was told to before: a damaged text or
// colour profile chunk costs nothing, and no chunk's length is taken on trust
// for an allocation.
bool isAncillary(const std::uint8_t* type) {
    const auto letter = [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return letter(type[0]) && letter(type[1]) && letter(type[2]) && letter(type[3]) &&
           (type[0] & 0x20) != 0;
}

// What the IDAT chunks hold, as far as the file holds them: their total
// length (a bound for the size checks), and how many whole ones there are.
struct CompressedRows {
    std::uint64_t length = 0;
    std::uint64_t chunks = 0;
};

CompressedRows compressedRows(std::span<const std::uint8_t> file) {
    CompressedRows rows;
    std::size_t at = sizeof kSignature;
    while (file.size() - at >= kChunkFrame) {
        const std::uint64_t length = be32(file.data() + at);
        const std::uint8_t* type = file.data() + at + 4;
        if (isType(type, "IEND")) {
            break;
        }
        const std::uint64_t room = file.size() - at - kChunkFrame;
        if (isType(type, "IDAT")) {
            rows.length += std::min(length, room);
            rows.chunks += length <= room ? 1 : 0;
        }
        if (length > room) {
            break;
        }
        at += kChunkFrame + static_cast<std::size_t>(length);
    }
    return rows;
}

int channelsOf(std::uint8_t colourType) {
    switch (colourType) {
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The inflated rows' size: each row a filter byte and its packed samples; an
// interlaced picture holds the rows of each of its seven passes.
std::uint64_t inflatedSize(const spng_ihdr& header) {
    const std::uint64_t bits =
        static_cast<std::uint64_t>(channelsOf(header.color_type)) * header.bit_depth;
    const auto rowsOf = [bits](std::uint64_t width, std::uint64_t height) {
        return width == 0 ? 0 : height * (1 + (width * bits + 7) / 8);
    };
    if (header.interlace_method == SPNG_INTERLACE_NONE) {
        return rowsOf(header.width, header.height);
    }
    std::uint64_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const auto across = [](std::uint64_t size, int start, int step) -> std::uint64_t {
            const auto first = static_cast<std::uint64_t>(start);
            const auto delta = static_cast<std::uint64_t>(step);
            return size > first ? (size - first + delta - 1) / delta : 0;
        };
        total += rowsOf(across(header.width, kPassX[pass], kPassDx[pass]),
                        across(header.height, kPassY[pass], kPassDy[pass]));
    }
    return total;
}

// What libspng reads: the file with its ancillary chunks left out, and, when
// the rows were inflated in one go, its IDAT chunks replaced by one chunk that
// holds the inflated rows in stored deflate blocks, which zlib only copies.
class Stream {
public:
    void reset(std::span<const std::uint8_t> file, std::span<const std::uint8_t> inflated) {
        file_ = file;
        inflated_ = inflated;
        at_ = 0;
        end_ = sizeof kSignature;
        replaced_ = false;
        made_ = 0;
        madeSize_ = 0;
        if (!inflated.empty()) {
            const std::size_t blocks = (inflated.size() + kStoredData - 1) / kStoredData;
            // zlib header, blocks, Adler-32; the caller keeps this below 2^31.
            const std::size_t data = 2 + inflated.size() + blocks * kStoredHeader + 4;
            putBe32(head_, static_cast<std::uint32_t>(data));
            std::memcpy(head_ + 4, "IDAT", 4);
            // Deflate with a 32 KiB window, no dictionary: 0x7801 is a multiple of 31.
            head_[8] = 0x78;
            head_[9] = 0x01;
            madeSize_ = 8 + data + 4;
        }
    }

    // libspng's read callback: exactly `length` bytes, or the end.
    static int read(spng_ctx*, void* user, void* out, std::size_t length) {
        return static_cast<Stream*>(user)->copy(static_cast<std::uint8_t*>(out), length)
                   ? 0
                   : SPNG_IO_EOF;
    }

private:
    bool copy(std::uint8_t* out, std::size_t length) {
        while (length > 0) {
            std::size_t n = 0;
            if (made_ < madeSize_ && replaced_) {
                n = copyMade(out, length);
            } else if (at_ < end_) {
                n = std::min(length, end_ - at_);
                std::memcpy(out, file_.data() + at_, n);
                at_ += n;
            } else if (!nextChunk()) {
                return false;
            }
            out += n;
            length -= n;
        }
        return true;
    }

    // Moves on to the next chunk libspng is to read; false at the end.
    bool nextChunk() {
        while (at_ < file_.size()) {
            const std::size_t left = file_.size() - at_;
            if (left < kChunkFrame) {
                // Cut short: libspng finds out when it reads on.
                end_ = file_.size();
                return true;
            }
            const std::uint8_t* type = file_.data() + at_ + 4;
            const std::uint64_t length = be32(file_.data() + at_);
            if (length > left - kChunkFrame) {
                if (isAncillary(type)) {
                    return false;
                }
                end_ = file_.size();
                return true;
            }
            const std::size_t next = at_ + kChunkFrame + static_cast<std::size_t>(length);
            if (!inflated_.empty() && isType(type, "IDAT")) {
                at_ = end_ = next;
                if (!replaced_) {
                    replaced_ = true;
                    return true;
                }
            } else if (isAncillary(type)) {
                at_ = end_ = next;
            } else {
                end_ = next;
                return true;
            }
        }
        return false;
    }

    // The replacing chunk from byte `made_` on: its head, the blocks, then
    // the Adler-32 and the CRC. libspng is told to check neither: the file's
    // own were checked when its rows were inflated.
    std::size_t copyMade(std::uint8_t* out, std::size_t length) {
        constexpr std::size_t kHead = sizeof head_;
        constexpr std::size_t kBlock = kStoredHeader + kStoredData;
        const std::size_t tail = madeSize_ - 8;
        std::size_t n = 0;
        if (made_ < kHead) {
            n = std::min(length, kHead - made_);
            std::memcpy(out, head_ + made_, n);
        } else if (made_ < tail) {
            const std::size_t offset = made_ - kHead;
            const std::size_t block = offset / kBlock;
            const std::size_t within = offset % kBlock;
            const std::size_t first = block * kStoredData;
            const std::size_t size = std::min(kStoredData, inflated_.size() - first);
            if (within < kStoredHeader) {
                const bool last = first + size == inflated_.size();
                const std::uint8_t header[kStoredHeader] = {
                    static_cast<std::uint8_t>(last ? 1 : 0), static_cast<std::uint8_t>(size),
                    static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(~size),
                    static_cast<std::uint8_t>(~size >> 8)};
                n = std::min(length, kStoredHeader - within);
                std::memcpy(out, header + within, n);
            } else {
                n = std::min(length, size - (within - kStoredHeader));
                std::memcpy(out, inflated_.data() + first + (within - kStoredHeader), n);
            }
        } else {
            n = std::min(length, madeSize_ - made_);
            std::memset(out, 0, n);
        }
        made_ += n;
        return n;
    }

    std::span<const std::uint8_t> file_;
    std::span<const std::uint8_t> inflated_;
    // The bytes of the file libspng reads next, up to `end_`.
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    // The replacing chunk: whether it is under way, and how much of it is read.
    bool replaced_ = false;
    std::size_t made_ = 0;
    std::size_t madeSize_ = 0;
    std::uint8_t head_[10] = {};
};

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Rounds 16-bit samples to the nearest 8-bit value, as libpng's
// png_set_scale_16 did: the pixels of `wide` (red, green, blue, alpha, 16 bits
// each, in the machine's order) from `first` on, every `step`th one.
void reduce(const std::uint8_t* wide, std::uint8_t* rgb, std::size_t width, std::size_t first,
            std::size_t step) {
    for (std::size_t x = first; x < width; x += step) {
        std::uint16_t sample[4];
        std::memcpy(sample, wide + x * 8, sizeof sample);
        for (std::size_t c = 0; c < 3; ++c) {
            rgb[x * 3 + c] = static_cast<std::uint8_t>((sample[c] * 255u + 32767u) / 65535u);
        }
    }
}

// One file's decoding: the header and its checks, then the rows, through
// libspng, from the file as it is or from the rows libdeflate inflated.
class PngDecoder {
public:
    // Reads the header through libspng and checks the sizes; allocates
    // nothing the size of the picture.
    bool open(std::span<const std::uint8_t> file, std::uint64_t inflateInOneGoUpTo,
              std::string& error) {
        if (!hasPngSignature(file)) {
            error = "not a PNG file: the signature is missing";
            return false;
        }
        file_ = file;
        if (!begin({}, error) || !header(error)) {
            return false;
        }
        if (header_.width > kMaxDimension || header_.height > kMaxDimension) {
            error = "picture larger than a JPEG can hold";
            return false;
        }
        const CompressedRows compressed = compressedRows(file);
        const std::uint64_t width = header_.width;
        const std::uint64_t height = header_.height;
        const std::uint64_t storedBits =
            width * height * static_cast<std::uint64_t>(channelsOf(header_.color_type)) *
            header_.bit_depth;
        if (width * height > kMaxCompressedPixels ||
            (storedBits + 7) / 8 > (compressed.length + 1) * kMaxInflateRatio) {
            error = "dimensions too large for the compressed data";
            return false;
        }
        // The rest of the chunks before the rows (the palette), and the
        // header's CRC, which libspng checks on its way to the next chunk.
        if (!check(spng_decode_chunks(ctx_.get()), error)) {
            return false;
        }
        wideBytes_ = header_.bit_depth == 16 ? width * 8 : 0;
        const std::uint64_t inflated = inflatedSize(header_);
        oneGo_ = inflated <= std::min(inflateInOneGoUpTo, kMaxInOneChunk);
        inflatedBytes_ = oneGo_ ? inflated : 0;
        gatherBytes_ = oneGo_ && compressed.chunks > 1 ? compressed.length : 0;
        return true;
    }

    std::uint32_t width() const { return header_.width; }
    std::uint32_t height() const { return header_.height; }
    bool interlaced() const { return header_.interlace_method != SPNG_INTERLACE_NONE; }
    // What start() takes: a row of 16-bit pixels, the compressed rows
    // gathered from their chunks, and the inflated rows.
    std::uint64_t workBytes() const { return wideBytes_ + gatherBytes_ + inflatedBytes_; }

    // Starts decoding the rows with `work` of workBytes() bytes.
    bool start(std::uint8_t* work, std::string& error) {
        wide_ = work;
        std::span<const std::uint8_t> inflated;
        if (oneGo_) {
            std::uint8_t* gathered = work + wideBytes_;
            std::uint8_t* rows = gathered + gatherBytes_;
            if (inflateInOneGo(gathered, rows)) {
                inflated = std::span(rows, static_cast<std::size_t>(inflatedBytes_));
            }
        }
        if (!begin(inflated, error)) {
            return false;
        }
        const int fmt = wideBytes_ != 0 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGB8;
        return check(spng_decode_image(ctx_.get(), nullptr, 0, fmt, SPNG_DECODE_PROGRESSIVE),
                     error);
    }

    // The next row of a picture that is not interlaced, into `rgb`; after the
    // last one, the chunks up to the end are read too: a file cut short after
    // its last row is still damaged.
    bool row(std::uint8_t* rgb, std::string& error) {
        const std::size_t width = header_.width;
        const int status = wideBytes_ != 0 ? spng_decode_row(ctx_.get(), wide_, width * 8)
                                           : spng_decode_row(ctx_.get(), rgb, width * 3);
        if (status != 0 && status != SPNG_EOI) {
            return check(status, error);
        }
        if (wideBytes_ != 0) {
            reduce(wide_, rgb, width, 0, 1);
        }
        return status != SPNG_EOI || check(spng_decode_chunks(ctx_.get()), error);
    }

    // Every pass of an interlaced picture into `rgb`, rows tightly packed:
    // libspng puts each pass's pixels where they belong in the row.
    bool passes(std::uint8_t* rgb, std::string& error) {
        const std::size_t width = header_.width;
        for (;;) {
            spng_row_info info{};
            const int next = spng_get_row_info(ctx_.get(), &info);
            // A last row outside the seventh pass ends the picture quietly.
            if (next == SPNG_EOI) {
                return check(spng_decode_chunks(ctx_.get()), error);
            }
            if (!check(next, error)) {
                return false;
            }
            std::uint8_t* target = rgb + static_cast<std::size_t>(info.row_num) * width * 3;
            const int status = wideBytes_ != 0 ? spng_decode_row(ctx_.get(), wide_, width * 8)
                                               : spng_decode_row(ctx_.get(), target, width * 3);
            if (status != 0 && status != SPNG_EOI) {
                return check(status, error);
            }
            if (wideBytes_ != 0) {
                reduce(wide_, target, width, static_cast<std::size_t>(kPassX[info.pass]),
                       static_cast<std::size_t>(kPassDx[info.pass]));
            }
            if (status == SPNG_EOI) {
                return check(spng_decode_chunks(ctx_.get()), error);
            }
        }
    }

private:
    // A fresh libspng context on the file, or on its rows inflated in one go.
    bool begin(std::span<const std::uint8_t> inflated, std::string& error) {
        ctx_.reset(spng_ctx_new(0));
        if (!ctx_) {
            error = "out of memory";
            return false;
        }
        stream_.reset(file_, inflated);
        // The file's own checksums were checked before its rows were
        // inflated in one go; those of the chunk that replaces them are not
        // worth making.
        const int critical = inflated.empty() ? SPNG_CRC_ERROR : SPNG_CRC_USE;
        return check(spng_set_crc_action(ctx_.get(), critical, SPNG_CRC_DISCARD), error) &&
               check(spng_set_png_stream(ctx_.get(), Stream::read, &stream_), error);
    }

    bool header(std::string& error) { return check(spng_get_ihdr(ctx_.get(), &header_), error); }

    // Inflates every IDAT chunk's data with libdeflate into `rows`, after
    // checking every critical chunk's CRC. False when anything is amiss: the
    // file's own stream then goes to libspng, which tells what is wrong
    // with it, or decodes it as it would have anyway.
    bool inflateInOneGo(std::uint8_t* gathered, std::uint8_t* rows) {
        const std::uint8_t* input = nullptr;
        std::size_t inputSize = 0;
        std::size_t idats = 0;
        bool idatOver = false;
        std::size_t at = sizeof kSignature;
        for (;;) {
            if (file_.size() - at < kChunkFrame) {
                return false;
            }
            const std::uint8_t* chunk = file_.data() + at;
            const std::size_t length = be32(chunk);
            if (length > file_.size() - at - kChunkFrame) {
                return false;
            }
            const std::uint8_t* type = chunk + 4;
            at += kChunkFrame + length;
            if (isAncillary(type)) {
                continue;
            }
            if (libdeflate_crc32(0, type, length + 4) != be32(type + 4 + length)) {
                return false;
            }
            if (isType(type, "IDAT")) {
                // The rows must be one run of IDAT chunks.
                if (idatOver || (gatherBytes_ == 0 && idats > 0)) {
                    return false;
                }
                ++idats;
                if (gatherBytes_ == 0) {
                    input = type + 4;
                } else {
                    if (length > gatherBytes_ - inputSize) {
                        return false;
                    }
                    std::memcpy(gathered + inputSize, type + 4, length);
                    input = gathered;
                }
                inputSize += length;
            } else {
                idatOver = idats > 0;
                if (isType(type, "IEND")) {
                    break;
                }
            }
        }
        if (idats == 0) {
            return false;
        }
        if (!decompressor_) {
            decompressor_.reset(libdeflate_alloc_decompressor());
            if (!decompressor_) {
                return false;
            }
        }
        // Exactly the rows' size: a stream that holds less or more is left to
        // libspng.
        return libdeflate_zlib_decompress(decompressor_.get(), input, inputSize, rows,
                                          static_cast<std::size_t>(inflatedBytes_),
                                          nullptr) == LIBDEFLATE_SUCCESS;
    }

    static bool check(int status, std::string& error) {
        if (status == 0) {
            return true;
        }
        error = status == SPNG_EMEM ? "out of memory" : spng_strerror(status);
        return false;
    }

    std::span<const std::uint8_t> file_;
    std::unique_ptr<spng_ctx, ContextFree> ctx_;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor_;
    Stream stream_;
    spng_ihdr header_{};
    bool oneGo_ = false;
    std::uint64_t wideBytes_ = 0;
    std::uint64_t gatherBytes_ = 0;
    std::uint64_t inflatedBytes_ = 0;
    std::uint8_t* wide_ = nullptr;
};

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

class PngRowBands::Decoder : public PngDecoder {};

bool hasPngSignature(std::span<const std::uint8_t> file) {
    return file.size() >= sizeof kSignature &&
           std::equal(std::begin(kSignature), std::end(kSignature), file.begin());
}

bool readPng(std::span<const std::uint8_t> file, Picture& picture, std::string* error) {
    return readPng(file, picture, error, kPngInflateInOneGo);
}

bool readPng(std::span<const std::uint8_t> file, Picture& picture, std::string* error,
             std::uint64_t inflateInOneGoUpTo) {
    std::string reason;
    try {
        PngDecoder decoder;
        if (!decoder.open(file, inflateInOneGoUpTo, reason)) {
            return fail(picture, error, std::move(reason));
        }
        const std::size_t width = decoder.width();
        const std::size_t height = decoder.height();
        // Every byte is written below; resizing keeps a reused buffer's memory.
        picture.rgb.resize(width * height * 3);
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        // Left unfilled: every byte is written before it is read.
        const auto work = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(decoder.workBytes()));
        if (!decoder.start(work.get(), reason)) {
            return fail(picture, error, std::move(reason));
        }
        if (decoder.interlaced()) {
            if (!decoder.passes(picture.rgb.data(), reason)) {
                return fail(picture, error, std::move(reason));
            }
            return true;
        }
        for (std::size_t y = 0; y < height; ++y) {
            if (!decoder.row(picture.rgb.data() + y * width * 3, reason)) {
                return fail(picture, error, std::move(reason));
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return fail(picture, error, "out of memory");
    }
}

PngRowBands::PngRowBands(std::vector<std::uint8_t>& buffer, std::uint64_t inflateInOneGoUpTo)
    : buffer_(buffer), inflateInOneGoUpTo_(inflateInOneGoUpTo) {}

PngRowBands::~PngRowBands() = default;

bool PngRowBands::open(std::span<const std::uint8_t> file, std::string* error) {
    nextRow_ = 0;
    started_ = false;
    failed_ = true;
    error_.clear();
    try {
        decoder_ = std::make_unique<Decoder>();
        failed_ = !decoder_->open(file, inflateInOneGoUpTo_, error_);
    } catch (const std::bad_alloc&) {
        error_ = "out of memory";
    }
    if (failed_) {
        decoder_.reset();
        if (error) {
            *error = error_;
        }
        return false;
    }
    return true;
}

bool PngRowBands::inBands() const {
    return decoder_ && !decoder_->interlaced();
}

int PngRowBands::width() const {
    return decoder_ ? static_cast<int>(decoder_->width()) : 0;
}

int PngRowBands::height() const {
    return decoder_ ? static_cast<int>(decoder_->height()) : 0;
}

std::uint64_t PngRowBands::bufferBytes() const {
    if (!decoder_) {
        return 0;
    }
    const std::uint64_t rows = std::min<std::uint64_t>(kRowsPerBand, decoder_->height());
    return rows * decoder_->width() * 3 + decoder_->workBytes();
}

const std::string& PngRowBands::error() const {
    return error_;
}

bool PngRowBands::fail(std::string reason) {
    failed_ = true;
    error_ = std::move(reason);
    return false;
}

bool PngRowBands::band(int first, int count, const std::uint8_t** rows) {
    if (failed_) {
        return false;
    }
    if (!inBands()) {
        return fail("an interlaced picture is decoded whole, not in bands");
    }
    if (first != nextRow_ || count < 1 || count > kRowsPerBand || count > height() - first) {
        return fail("bands are decoded from the top, one after the other");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width()) * 3;
    const std::size_t bandBytes =
        static_cast<std::size_t>(std::min(kRowsPerBand, height())) * rowBytes;
    try {
        if (!started_) {
            buffer_.resize(static_cast<std::size_t>(bufferBytes()));
            started_ = true;
            if (!decoder_->start(buffer_.data() + bandBytes, error_)) {
                return fail(error_);
            }
        }
        for (int i = 0; i < count; ++i) {
            std::uint8_t* row = buffer_.data() + static_cast<std::size_t>(i) * rowBytes;
            if (!decoder_->row(row, error_)) {
                return fail(error_);
            }
            rows[i] = row;
        }
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    nextRow_ += count;
    return true;
}

} // namespace vantrel::image
