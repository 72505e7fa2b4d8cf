// SPDX-License-Identifier: MIT
#include "screenshot_picture.h"

#include "png-writer/png_writer.h"

#include <algorithm>
#include <cstddef>

namespace vantrel::bench {

namespace {

// xorshift32: the same pictures on every machine and every run.
class Random {
public:
    // xorshift32 never leaves a state of zero, since every shift and xor of zero is zero, so a
    // zero seed is taken as 1.
    explicit Random(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // n must be at least 1. The remainder of next() gives 0 to n-1, and each call advances the
    // state once.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint32_t state_;
};

// Clamps an int to 0..255, e.g. 300 becomes 255 and -5 becomes 0.
std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A filled box with a shade falling off to the right, and a grain of noise.
void fillBox(Screenshot& picture, Random& random, int x0, int y0, int w, int h, int r, int g, int b,
             int grain) {
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    // The box is clipped to the picture, so callers may place it partly or wholly outside.
    for (int y = std::max(0, y0); y < std::min(picture.height, y0 + h); ++y) {
        std::uint8_t* row = picture.bgr.data() + static_cast<std::size_t>(y) * stride;
        for (int x = std::max(0, x0); x < std::min(picture.width, x0 + w); ++x) {
            // With grain 0 no number is drawn, so the generator does not advance. With grain 12
            // the noise lies in -12..12.
            const int n = grain ? random.below(2 * grain + 1) - grain : 0;
            // The shade grows from 0 at the left edge towards 40 at the right, e.g. w 100 and 50
            // pixels in gives 20.
            const int shade = (x - x0) * 40 / std::max(1, w);
            // Pixels are stored blue, green, red, as BMP rows hold them.
            row[x * 3] = clampByte(b + n - shade);
            row[x * 3 + 1] = clampByte(g + n - shade);
            row[x * 3 + 2] = clampByte(r + n - shade);
        }
    }
}

// The HUD: rows of glyph-sized blocks, 1 or 2 pixels wide strokes at full HD.
void drawHud(Screenshot& picture, Random& random) {
    const int width = picture.width;
    // Turns a full-HD pixel count into one for this width, e.g. offset(20) is 10 at width 960.
    // scaled keeps it at least 1.
    const auto offset = [width](int pixels) { return pixels * width / kWidth; };
    const auto scaled = [&](int pixels) { return std::max(1, offset(pixels)); };
    // 6 lines of 40 glyphs of 4 strokes give 960 boxes. Each stroke draws four numbers whatever
    // the size, and grain 0 draws none inside fillBox.
    for (int line = 0; line < 6; ++line) {
        const int y0 = offset(20 + line * 22);
        for (int glyph = 0; glyph < 40; ++glyph) {
            const int x0 = offset(20 + glyph * 11);
            for (int stroke = 0; stroke < 4; ++stroke) {
                fillBox(picture, random, x0 + offset(random.below(8)),
                        y0 + offset(random.below(12)), scaled(1 + random.below(2)),
                        scaled(2 + random.below(8)), 255, 255, 80, 0);
            }
        }
    }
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
    // The horizon lies from height/3 up to two thirds, e.g. 360..719 at 1080. The max keeps
    // below() from taking 0 when height is under 3.
    const int horizon = height / 3 + random.below(std::max(1, height / 3));
    const int skyHue = random.below(60);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bgr.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            // One number is drawn per pixel, giving noise in -16..15, so every later draw depends
            // on width times height.
            const int noise = static_cast<int>(random.next() & 31) - 16;
            int r, g, b;
            if (y < horizon) {
                r = 40 + skyHue + y * 80 / horizon + noise / 4;
                g = 70 + y * 100 / horizon + noise / 4;
                b = 160 + x * 60 / width + noise / 4;
            } else {
                // depth runs from 0 at the horizon up to 254 at the bottom row.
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
        fillBox(picture, random, x0, y0, w, h, r, g, b, grain);
    };
    // 40 coloured boxes of grain 12 come first, then 60 thin lines that the HUD draws over.
    for (int i = 0; i < 40; ++i) {
        fill(random.below(width), random.below(height), scaled(20 + random.below(300)),
             scaled(20 + random.below(300)), random.below(256), random.below(256),
             random.below(256), 12);
    }
    for (int i = 0; i < 60; ++i) {
        // Half of the lines run across and half run down, each 2 full-HD pixels thick.
        const bool across = random.below(2) == 0;
        fill(random.below(width), random.below(height),
             across ? scaled(200 + random.below(600)) : scaled(2),
             across ? scaled(2) : scaled(200 + random.below(400)), 230, 230, 230, 0);
    }
    drawHud(picture, random);
    return picture;
}

Screenshot makeGameScreenshot(std::uint32_t seed, int width, int height) {
    Random random(seed * 2246822519u + 977u);
    Screenshot picture{width, height, {}};
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    picture.bgr.resize(stride * static_cast<std::size_t>(height));
    // Unlike makeScreenshot, nothing here draws a number per pixel, so the sequence of draws does
    // not depend on the size.
    const auto scaled = [width](int pixels) { return std::max(1, pixels * width / kWidth); };
    // There is no bounds check, so every caller keeps x and y inside the picture.
    const auto put = [&](int x, int y, int r, int g, int b) {
        std::uint8_t* p = picture.bgr.data() + static_cast<std::size_t>(y) * stride +
                          static_cast<std::size_t>(x) * 3;
        p[0] = clampByte(b);
        p[1] = clampByte(g);
        p[2] = clampByte(r);
    };
    // Sky: a smooth gradient down to the horizon. Floor: tiles of two close
    // colours that grow towards the viewer and darken with distance.
    const int horizon = height * 2 / 5 + random.below(std::max(1, height / 8));
    const int skyHue = random.below(40);
    const int floorR = 70 + random.below(60);
    const int floorG = 60 + random.below(40);
    const int floorB = 40 + random.below(40);
    for (int y = 0; y < height; ++y) {
        if (y < horizon) {
            for (int x = 0; x < width; ++x) {
                put(x, y, 30 + skyHue + y * 140 / horizon, 60 + y * 130 / horizon,
                    140 + y * 80 / horizon + x * 20 / width);
            }
            continue;
        }
        // depth starts at 1, so the first floor row already has tiles of 2 pixels.
        const int depth = y - horizon + 1;
        // Tiles widen with distance from the horizon, e.g. depth 60 gives tiles of 10.
        const int tile = std::max(2, depth / 6);
        const int light = 40 + depth * 60 / std::max(1, height - horizon);
        for (int x = 0; x < width; ++x) {
            // Adding width*8 keeps the dividend positive left of centre, so truncating division
            // does not merge the two tiles either side of the middle column.
            const int odd = ((x - width / 2 + width * 8) / tile + depth / (tile / 2 + 1)) & 1;
            put(x, y, floorR * light / 100 + odd * 10, floorG * light / 100 + odd * 8,
                floorB * light / 100 + odd * 6);
        }
    }
    // Walls standing on the floor: flat colour with a smooth light across,
    // some of them bricked.
    for (int i = 0; i < 14; ++i) {
        const int w = scaled(60 + random.below(400));
        const int x0 = random.below(width);
        // bottom is at most height-1, and x0 is below width, so the wall loops stay inside the
        // picture.
        const int bottom = horizon + random.below(std::max(1, height - horizon));
        const int top = std::max(0, bottom - scaled(80 + random.below(500)));
        const int r = 60 + random.below(150);
        const int g = 50 + random.below(150);
        const int b = 40 + random.below(150);
        // Roughly one wall in three is bricked.
        const bool bricks = random.below(3) == 0;
        for (int y = top; y < std::min(height, bottom); ++y) {
            for (int x = x0; x < std::min(width, x0 + w); ++x) {
                int shade = (x - x0) * 50 / w;
                if (bricks) {
                    const int row = (y - top) / scaled(12);
                    // Mortar lines run every scaled(12) rows and every scaled(32) columns, shifted
                    // by scaled(16) on odd brick rows. They darken the pixel by 40 more on top of
                    // the light shade of up to 49.
                    const bool mortar = (y - top) % scaled(12) == 0 ||
                                        (x - x0 + (row & 1) * scaled(16)) % scaled(32) == 0;
                    shade += mortar ? 40 : 0;
                }
                put(x, y, r - shade, g - shade, b - shade);
            }
        }
    }
    // The crosshair.
    for (int d = -scaled(12); d <= scaled(12); ++d) {
        put(std::clamp(width / 2 + d, 0, width - 1), height / 2, 0, 255, 0);
        put(width / 2, std::clamp(height / 2 + d, 0, height - 1), 0, 255, 0);
    }
    drawHud(picture, random);
    return picture;
}

std::vector<std::uint8_t> bmpFile(const Screenshot& picture) {
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(picture.width) * 3;
    // BMP rows are padded to a multiple of 4 bytes, e.g. width 1921 gives 5763 bytes padded to
    // 5764.
    const std::uint32_t stride = (rowBytes + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * static_cast<std::uint32_t>(picture.height);
    // The header is 54 bytes: a 14-byte file header and a 40-byte info header. Fields left zero
    // include the compression, which means uncompressed.
    std::vector<std::uint8_t> file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Writes v little-endian, as BMP fields are stored.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(picture.width));
    // A positive height marks a bottom-up file, which is why the rows below are written from the
    // last to the first.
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
    // The copy swaps blue and red in each pixel to give the RGB order that encodeRgbPng is handed.
    std::vector<std::uint8_t> rgb(picture.bgr);
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        std::swap(rgb[i], rgb[i + 2]);
    }
    return tools::encodeRgbPng(picture.width, picture.height, std::move(rgb));
}

} // namespace vantrel::bench
