// SPDX-License-Identifier: MIT
#include "jpeg_writer.h"

#include "picture_source.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace vantrel::image {

namespace {

constexpr std::size_t kFirstOutputSize = 64 * 1024;
constexpr std::uint64_t kBytesPerOutputByte = 16;

struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's destination: the caller's vector, grown as the stream needs and
// cut to the stream's length at the end. A vector reused from picture to
// picture keeps its memory, so a run allocates nothing for its streams after
// the first.
struct VectorDestination {
    jpeg_destination_mgr pub; // first, so libjpeg's pointer to it is a pointer to the whole
    std::vector<std::uint8_t>* out = nullptr;
    std::size_t firstSize = 0;
};

// Never lets an exception through libjpeg's C frames: a vector that cannot
// grow ends the encoding as libjpeg's own memory errors do.
bool resizeOutput(VectorDestination& d, std::size_t size) {
    try {
        d.out->resize(size);
    } catch (...) {
        return false;
    }
    return true;
}

void startOutput(j_compress_ptr cinfo) {
    auto& d = *reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!resizeOutput(d, std::max(d.out->capacity(), d.firstSize))) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    }
    d.pub.next_output_byte = d.out->data();
    d.pub.free_in_buffer = d.out->size();
}

// Called when the buffer is full, all of it written.
boolean growOutput(j_compress_ptr cinfo) {
    auto& d = *reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = d.out->size();
    if (!resizeOutput(d, used * 2)) {
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    }
    d.pub.next_output_byte = d.out->data() + used;
    d.pub.free_in_buffer = d.out->size() - used;
    return TRUE;
}

void endOutput(j_compress_ptr cinfo) {
    auto& d = *reinterpret_cast<VectorDestination*>(cinfo->dest);
    d.out->resize(d.out->size() - d.pub.free_in_buffer);
}

// Everything libjpeg touches lives here, in the frame of encodeJpeg, so an error that
// longjmps into runCompressor leaves it intact for the clean-up.
struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager error{};
    VectorDestination destination{};

    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    ~Compressor() { jpeg_destroy_compress(&cinfo); }
};

[[noreturn]] void exitWithError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void dropMessage(j_common_ptr) {}

void dropEmittedMessage(j_common_ptr, int) {}

// False when a band could not be had; the stream is then unfinished.
bool writeRows(Compressor& c, RowBands& bands) {
    const std::uint8_t* band[kRowsPerBand];
    JSAMPROW rows[kRowsPerBand];
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        const JDIMENSION first = c.cinfo.next_scanline;
        const JDIMENSION count =
            std::min(static_cast<JDIMENSION>(kRowsPerBand), c.cinfo.image_height - first);
        if (!bands.band(static_cast<int>(first), static_cast<int>(count), band)) {
            return false;
        }
        for (JDIMENSION i = 0; i < count; ++i) {
            // libjpeg reads the rows without changing them; its API simply lacks const.
            rows[i] = const_cast<JSAMPLE*>(band[i]);
        }
        jpeg_write_scanlines(&c.cinfo, rows, count);
    }
    return true;
}

// No object with a destructor may live in this frame: libjpeg's errors longjmp back here.
bool runCompressor(Compressor& c, int width, int height, bool bgr, RowBands& bands, int quality) {
    if (setjmp(c.error.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&c.cinfo);
    c.destination.pub.init_destination = startOutput;
    c.destination.pub.empty_output_buffer = growOutput;
    c.destination.pub.term_destination = endOutput;
    c.cinfo.dest = &c.destination.pub;

    c.cinfo.image_width = static_cast<JDIMENSION>(width);
    c.cinfo.image_height = static_cast<JDIMENSION>(height);
    c.cinfo.input_components = 3;
    // libjpeg-turbo converts blue, green, red pixels to YCbCr with the very
    // arithmetic it uses for red, green, blue ones.
    c.cinfo.in_color_space = bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    c.cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c.cinfo, quality, TRUE);

    jpeg_start_compress(&c.cinfo, TRUE);
    if (!writeRows(c, bands)) {
        return false;
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

bool fail(std::string* error, const char* reason) {
    if (error) {
        *error = reason;
    }
    return false;
}

} // namespace

bool encodeJpeg(const Picture& picture, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error) {
    if (picture.width < 0 || picture.height < 0) {
        jpeg.clear();
        return fail(error, "picture has a negative size");
    }
    const auto needed =
        static_cast<std::uint64_t>(picture.width) * static_cast<std::uint64_t>(picture.height) * 3;
    if (picture.rgb.size() < needed) {
        jpeg.clear();
        return fail(error, "picture holds fewer pixels than its size");
    }
    return encodeJpeg(PixelRows{picture.rgb.data(), static_cast<std::ptrdiff_t>(picture.width) * 3,
                                picture.width, picture.height, false},
                      quality, jpeg, error);
}

bool encodeJpeg(const PixelRows& rows, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error) {
    RowsInMemory bands(rows);
    return encodeJpeg(bands, quality, jpeg, error);
}

bool encodeJpeg(int width, int height, bool bgr, RowBands& bands, int quality,
                std::vector<std::uint8_t>& jpeg, std::string* error) {
    jpeg.clear();
    if (width < 0 || height < 0) {
        return fail(error, "picture has a negative size");
    }
    if (width == 0 || height == 0) {
        return true;
    }

    Compressor c;
    c.destination.out = &jpeg;
    // About what a detailed screenshot takes at a middling quality, so most
    // streams need no growing even the first time.
    const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    c.destination.firstSize = std::max<std::size_t>(
        kFirstOutputSize, static_cast<std::size_t>(pixels * 3 / kBytesPerOutputByte));
    c.cinfo.err = jpeg_std_error(&c.error.pub);
    c.error.pub.error_exit = exitWithError;
    c.error.pub.output_message = dropMessage;
    c.error.pub.emit_message = dropEmittedMessage;

    if (!runCompressor(c, width, height, bgr, bands, std::clamp(quality, 0, 100))) {
        jpeg.clear();
        return fail(error, c.error.message[0] != '\0' ? c.error.message
                                                      : "a band of rows could not be read");
    }
    return true;
}

} // namespace vantrel::image
