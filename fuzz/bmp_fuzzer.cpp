// SPDX-License-Identifier: MIT
// Any bytes, read as a BMP file.

#include "image/bmp_reader.h"
#include "picture_checks.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantrel::fuzz::checkReader(&vantrel::image::readBmp, std::span(data, size),
                               vantrel::fuzz::OnFailure::Unspecified);
    return 0;
}
