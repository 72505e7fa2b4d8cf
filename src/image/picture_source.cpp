// SPDX-License-Identifier: MIT
#include "picture_source.h"

#include <cstddef>

namespace vantrel::image {

// Points into the picture's own bytes, top row first, red, green, blue, with a stride of width ×
// 3; nothing is copied.
RowsInMemory::RowsInMemory(const Picture& picture)
    : rows_{picture.rgb.data(), static_cast<std::ptrdiff_t>(picture.width) * 3, picture.width,
            picture.height, false} {}

bool RowsInMemory::band(int first, int count, const std::uint8_t** rows) {
    for (int i = 0; i < count; ++i) {
        // Each row lies one stride below the last; a negative stride (bottom-up BMP rows) steps
        // backwards from `top`. Rows already in memory can always be had, so this never fails.
        rows[i] = rows_.top + static_cast<std::ptrdiff_t>(first + i) * rows_.stride;
    }
    return true;
}

bool encodeJpeg(PictureSource& source, int quality, std::vector<std::uint8_t>& jpeg,
                std::string* error) {
    // The source gives both the size and pixel order and the bands themselves.
    return encodeJpeg(source.width(), source.height(), source.bgr(), source, quality, jpeg, error);
}

} // namespace vantrel::image
