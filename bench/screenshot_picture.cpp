#include "screenshot_picture.h"

#include "png-writer/png_writer.h"

#include <algorithm>
#include <cstddef>

namespace vantrel::bench {

namespace {

// xorshift32: the same pictures on every machine and every run.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

Screenshot makeScreenshot(std::uint32_t seed, int width, int height) {
    Random random(seed * 2654435761u + 12345u);
    Screenshot picture{width, height, {}};
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    picture.bgr.resize(stride * static_cast<std::size_t>(height));
    std::vector<std::uint8_t>& bgr = picture.bgr;
    // Shapes, lines and glyphs keep their share of the picture at any size.
    const auto offset = [width](int pixels) { return pixels * width / kWidth; };
    const auto scaled = [&](int pixels) { return std::max(1, offset(pixels)); };
    const int horizon = height / 3 + random.below(std::max(1, height / 3));
    const int skyHue = random.below(60);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bgr.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random.next() & 31) - 16;
            int r, g, b;
            if (y < horizon) {
                r = 40 + skyHue + y * 80 / horizon + noise / 4;
                g = 70 + y * 100 / horizon + noise / 4;
                b = 160 + x * 60 / width + noise / 4;
            } else {
                const int depth = (y - horizon) * 255 / std::max(1, height - horizon);
                r = 90 + depth / 3 + ((x / 7 + y / 5) % 9) * 3 + noise;
                g = 70 + depth / 4 + noise;
                b = 40 + ((x ^ y) & 15) + noise;
            }
            row[x * 3] = clampByte(b);
            row[x * 3 + 1] = clampByte(g);
            row[x * 3 + 2] = clampByte(r);
        }
    }
    auto fill = [&](int x0, int y0, int w, int h, int r, int g, int b, int grain) {
        for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y) {
            std::uint8_t* row = bgr.data() + static_cast<std::size_t>(y) * stride;
            for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
                const int n = grain ? random.below(2 * grain + 1) - grain : 0;
                const int shade = (x - x0) * 40 / std::max(1, w);
                row[x * 3] = clampByte(b + n - shade);
                row[x * 3 + 1] = clampByte(g + n - shade);
                row[x * 3 + 2] = clampByte(r + n - shade);
            }
        }
    };
    for (int i = 0; i < 40; ++i) {
        fill(random.below(width), random.below(height), scaled(20 + random.below(300)),
             scaled(20 + random.below(300)), random.below(256), random.below(256),
             random.below(256), 12);
    }
    for (int i = 0; i < 60; ++i) {
        const bool across = random.below(2) == 0;
        fill(random.below(width), random.below(height),
             across ? scaled(200 + random.below(600)) : scaled(2),
             across ? scaled(2) : scaled(200 + random.below(400)), 230, 230, 230, 0);
    }
    // HUD: rows of glyph-sized blocks, 1 or 2 pixels wide strokes at full HD.
    for (int line = 0; line < 6; ++line) {
        const int y0 = offset(20 + line * 22);
        for (int glyph = 0; glyph < 40; ++glyph) {
            const int x0 = offset(20 + glyph * 11);
            for (int stroke = 0; stroke < 4; ++stroke) {
                fill(x0 + offset(random.below(8)), y0 + offset(random.below(12)),
                     scaled(1 + random.below(2)), scaled(2 + random.below(8)), 255, 255, 80, 0);
            }
        }
    }
    return picture;
}

std::vector<std::uint8_t> bmpFile(const Screenshot& picture) {
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(picture.width) * 3;
    const std::uint32_t stride = (rowBytes + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(picture.height);
    std::vector<std::uint8_t> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(picture.width));
    put32(22, static_cast<std::uint32_t>(picture.height));
    file[26] = 1;
    file[28] = 24;
    put32(34, pixelBytes);
    file.reserve(54 + pixelBytes);
    for (int y = picture.height - 1; y >= 0; --y) {
        const auto row = picture.bgr.begin() + static_cast<std::ptrdiff_t>(y) * rowBytes;
        file.insert(file.end(), row, row + rowBytes);
        file.insert(file.end(), stride - rowBytes, std::uint8_t{0});
    }
    return file;
}

std::vector<std::uint8_t> pngFile(const Screenshot& picture) {
    std::vector<std::uint8_t> rgb(picture.bgr);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        std::swap(rgb[i], rgb[i + 2]);
    }
    return tools::encodeRgbPng(picture.width, picture.height, std::move(rgb));
}

} // namespace vantrel::bench
