// SPDX-License-Identifier: MIT
#pragma once

#include "expect.h"
#include "image/picture.h"

#include <cstdint>
#include <span>
#include <string>

namespace vantrel::fuzz {

using Reader = bool (*)(std::span<const std::uint8_t>, image::Picture&, std::string*);

// A picture that already holds bigger, stale pixels, as the processing's one
// picture does after the screenshot before.
inline image::Picture stalePicture(std::size_t bytes) {
    image::Picture picture;
    picture.width = 1;
    picture.height = 1;
    picture.rgb.assign(bytes + 61, 0xA5);
    return picture;
}

enum class OnFailure { Unspecified, LeavesPictureEmpty };

// Runs `read` over `file` and checks what the processing relies on: a failure
// names its reason (and, where the reader promises it, leaves no picture
// behind); a picture stays within the size limits and holds exactly its width
// times height pixels; and a stale picture is decoded to the same result as an
// empty one, so no stale byte survives.
inline void checkReader(Reader read, std::span<const std::uint8_t> file, OnFailure onFailure) {
    image::Picture fresh;
    std::string error;
    if (!read(file, fresh, &error)) {
        expect(!error.empty(), "a failed read says why");
        if (onFailure == OnFailure::LeavesPictureEmpty) {
            image::Picture held = stalePicture(12);
            expect(!read(file, held, nullptr), "the same bytes read again fail again");
            expect(held.width == 0 && held.height == 0 && held.rgb.empty(),
                   "a failed read leaves the picture empty");
        }
        return;
    }
    expect(fresh.width >= 0 && fresh.height >= 0, "dimensions are not negative");
    expect(static_cast<std::uint64_t>(fresh.width) <= image::kMaxDimension &&
               static_cast<std::uint64_t>(fresh.height) <= image::kMaxDimension,
           "dimensions fit a JPEG");
    expect(fresh.rgb.size() ==
               static_cast<std::size_t>(fresh.width) * static_cast<std::size_t>(fresh.height) * 3,
           "the picture holds width x height RGB pixels");

    image::Picture reused = stalePicture(fresh.rgb.size());
    expect(read(file, reused, nullptr), "the same bytes read again succeed again");
    expect(reused.width == fresh.width && reused.height == fresh.height,
           "a reused picture gets the same dimensions");
    expect(reused.rgb == fresh.rgb, "a reused picture gets the same pixels");
}

} // namespace vantrel::fuzz
