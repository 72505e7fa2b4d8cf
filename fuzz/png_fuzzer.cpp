// Any bytes, read as a PNG file. Before reading, every chunk the input holds
// whole gets its correct CRC: libpng refuses a chunk whose CRC does not match,
// so mutated inputs would almost never reach the decoding otherwise. (The
// reader's handling of a wrong CRC has its own tests.)

#include "image/png_reader.h"
#include "picture_checks.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    if (file.size() >= kSignatureSize) {
        fixCrcs(file);
    }
    vantrel::fuzz::checkReader(&vantrel::image::readPng, file,
                               vantrel::fuzz::OnFailure::LeavesPictureEmpty);
    return 0;
}
