#pragma once

#include <cstdint>
#include <vector>

namespace vantrel::image {

// A 24-bit picture, rows from top to bottom, each pixel as red, green, blue,
// rows tightly packed (width * 3 bytes).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool empty() const { return width == 0 || height == 0; }
};

} // namespace vantrel::image
