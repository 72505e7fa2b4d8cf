#include "jpeg_writer.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace vantrel::image {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub; // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Everything libjpeg touches lives here, in the frame of encodeJpeg, so an error that
// longjmps into runCompressor leaves it intact for the clean-up.
struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager error{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    boolean (*growBuffer)(j_compress_ptr) = nullptr;

    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    ~Compressor() {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

[[noreturn]] void exitWithError(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->jump, 1);
}

void dropMessage(j_common_ptr) {}

void dropEmittedMessage(j_common_ptr, int) {}

// When the memory destination grows, it frees its previous block, while our buffer pointer
// keeps naming the first one until jpeg_finish_compress. Follow the live block so that an
// error after a growth frees the right memory: after growing, the data written so far fills
// the new block up to the free space, which is exactly as large as what was written.
boolean growAndFollow(j_compress_ptr cinfo) {
    auto* compressor = static_cast<Compressor*>(cinfo->client_data);
    const boolean grown = compressor->growBuffer(cinfo);
    compressor->buffer = cinfo->dest->next_output_byte - cinfo->dest->free_in_buffer;
    return grown;
}

void writeRows(Compressor& c, const Picture& picture) {
    constexpr JDIMENSION kRowsPerCall = 64;
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    // libjpeg reads the rows without changing them; its API simply lacks const.
    auto* pixels = const_cast<JSAMPLE*>(picture.rgb.data());
    JSAMPROW rows[kRowsPerCall];
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        const JDIMENSION first = c.cinfo.next_scanline;
        const JDIMENSION count = std::min(kRowsPerCall, c.cinfo.image_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = pixels + (first + i) * stride;
        }
        jpeg_write_scanlines(&c.cinfo, rows, count);
    }
}

// No object with a destructor may live in this frame: libjpeg's errors longjmp back here.
bool runCompressor(Compressor& c, const Picture& picture, int quality) {
    if (setjmp(c.error.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&c.cinfo);
    c.cinfo.client_data = &c;
    jpeg_mem_dest(&c.cinfo, &c.buffer, &c.size);
    c.growBuffer = c.cinfo.dest->empty_output_buffer;
    c.cinfo.dest->empty_output_buffer = growAndFollow;

    c.cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    c.cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    c.cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&c.cinfo, quality, TRUE);

    jpeg_start_compress(&c.cinfo, TRUE);
    writeRows(c, picture);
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
    jpeg.clear();
    if (picture.width < 0 || picture.height < 0) {
        return fail(error, "picture has a negative size");
    }
    if (picture.empty()) {
        return true;
    }
    const auto needed = static_cast<std::uint64_t>(picture.width) * picture.height * 3;
    if (picture.rgb.size() < needed) {
        return fail(error, "picture holds fewer pixels than its size");
    }

    Compressor c;
    c.cinfo.err = jpeg_std_error(&c.error.pub);
    c.error.pub.error_exit = exitWithError;
    c.error.pub.output_message = dropMessage;
    c.error.pub.emit_message = dropEmittedMessage;

    if (!runCompressor(c, picture, std::clamp(quality, 0, 100))) {
        return fail(error, c.error.message);
    }
    jpeg.assign(c.buffer, c.buffer + c.size);
    return true;
}

} // namespace vantrel::image
