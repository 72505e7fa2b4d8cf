// SPDX-License-Identifier: MIT
// Any bytes, read as a PNG file. Before reading, every chunk the input holds
// whole gets its correct CRC: libspng refuses a chunk whose CRC does not
// match, so mutated inputs would almost never reach the decoding otherwise.
// (The reader's handling of a wrong CRC has its own tests.) Besides what every
// reader keeps, the rows inflated in one go and as they come give the same
// verdict and pixels, and the row bands give readPng's pixels or fail where
// it fails.

#include "image/png_reader.h"
#include "picture_checks.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

void fixCrcs(std::vector<std::uint8_t>& file) {
    std::size_t at = kSignatureSize;
    while (file.size() - at >= 12) {
        const std::uint64_t length = be32(file.data() + at);
        if (length > file.size() - at - 12) {
            return;
        }
        const std::uint8_t* typeAndData = file.data() + at + 4;
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, typeAndData, static_cast<uInt>(4 + length)));
        std::uint8_t* stored = file.data() + at + 8 + length;
        stored[0] = static_cast<std::uint8_t>(crc >> 24);
        stored[1] = static_cast<std::uint8_t>(crc >> 16);
        stored[2] = static_cast<std::uint8_t>(crc >> 8);
        stored[3] = static_cast<std::uint8_t>(crc);
        at += 12 + length;
    }
}

using vantrel::fuzz::expect;
using vantrel::image::kRowsPerBand;

void checkBothWaysAndBands(std::span<const std::uint8_t> file) {
    vantrel::image::Picture oneGo;
    vantrel::image::Picture asRowsCome;
    const bool read = vantrel::image::readPng(file, oneGo);
    expect(vantrel::image::readPng(file, asRowsCome, nullptr, 0) == read,
           "both ways of inflating take the same files");
    expect(asRowsCome.rgb == oneGo.rgb, "both ways of inflating give the same pixels");

    std::vector<std::uint8_t> buffer;
    vantrel::image::PngRowBands bands(buffer);
    if (!bands.open(file)) {
        expect(!read, "the bands open every file readPng reads");
        expect(!bands.error().empty(), "a file the bands refuse has a reason");
        return;
    }
    if (!bands.inBands()) {
        return;
    }
    const auto rowBytes = static_cast<std::size_t>(bands.width()) * 3;
    const std::uint8_t* rows[kRowsPerBand];
    for (int first = 0; first < bands.height(); first += kRowsPerBand) {
        const int count = std::min(kRowsPerBand, bands.height() - first);
        if (!bands.band(first, count, rows)) {
            expect(!read, "the bands give every row of a file readPng reads");
            expect(!bands.error().empty(), "a band refused has a reason");
            return;
        }
        expect(buffer.size() == bands.bufferBytes(), "the buffer holds what bufferBytes says");
        for (int i = 0; read && i < count; ++i) {
            expect(std::memcmp(rows[i],
                               oneGo.rgb.data() + static_cast<std::size_t>(first + i) * rowBytes,
                               rowBytes) == 0,
                   "the bands give readPng's pixels");
        }
    }
    expect(read, "the bands refuse every file readPng refuses");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    if (file.size() >= kSignatureSize) {
        fixCrcs(file);
    }
    vantrel::fuzz::checkReader(&vantrel::image::readPng, file,
                               vantrel::fuzz::OnFailure::LeavesPictureEmpty);
    checkBothWaysAndBands(file);
    return 0;
}
