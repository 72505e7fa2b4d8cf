#pragma once

#include "picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::image {

// True when `file` starts with the 8-byte PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> file);

// Decodes a PNG file of any colour type and bit depth, interlaced or not, into
// a 24-bit picture. Alpha is dropped: screenshots are opaque. A file that is
// damaged, truncated or describes a picture too large to decode gives false
// and a short reason in `error`, and leaves `picture` empty.
bool readPng(std::span<const std::uint8_t> file, Picture& picture, std::string* error = nullptr);

} // namespace vantrel::image
