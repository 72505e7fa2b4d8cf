// SPDX-License-Identifier: MIT
#pragma once

#include "image/picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::bench {

// readPng as it was on libpng 1.6, row by row with libpng's transformations.
bool readPngWithLibpng(std::span<const std::uint8_t> file, image::Picture& picture,
                       std::string* error = nullptr);

} // namespace vantrel::bench
