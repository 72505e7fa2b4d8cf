// Times one Convert run over N full-HD screenshots, or only lays the
// screenshots out for another tool to time.
//
//   vantrel_bench_convert [--count N] [--dir FOLDER]   lay out and time a run in a new game
//                                                      folder under FOLDER (default /var/tmp)
//   vantrel_bench_convert --generate FOLDER [--count N] write the BMPs into FOLDER only
//   vantrel_bench_convert --run GAMEFOLDER              time a run over a laid-out game folder

#include "watch/processing.h"
#include "watch/watch_host.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using vantrel::settings::ProcessingAction;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCompression = 25;

class BenchHost : public vantrel::watch::WatchHost {
public:
    explicit BenchHost(std::string game) : game_(std::move(game)) {}
    bool actionChecked(ProcessingAction action) const override {
        return action == ProcessingAction::Convert;
    }
    std::string utFolder() const override { return game_; }
    std::string copyScreenshotsFolder() const override { return {}; }
    int jpgCompression() const override { return kCompression; }
    bool gameWindowExists() override { return false; }
    void stopTimer() override {}
    void trayModify(vantrel::watch::TrayIcon, const std::string&) override {}
    void trayDelete() override {}
    void showWindow() override {}
    void showWarning(const std::string&) override {}

private:
    std::string game_;
};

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

// A screenshot-like picture in BMP byte order (blue, green, red), top row
// first: a sky gradient over textured ground, hard-edged shapes with noise,
// thin lines and a HUD of small glyph blocks.
std::vector<std::uint8_t> makeScreenshot(std::uint32_t seed) {
    Random random(seed * 2654435761u + 12345u);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(kWidth) * kHeight * 3);
    const int horizon = kHeight / 3 + random.below(kHeight / 3);
    const int skyHue = random.below(60);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bgr.data() + static_cast<std::size_t>(y) * kWidth * 3;
        for (int x = 0; x < kWidth; ++x) {
            const int noise = static_cast<int>(random.next() & 31) - 16;
            int r, g, b;
            if (y < horizon) {
                r = 40 + skyHue + y * 80 / horizon + noise / 4;
                g = 70 + y * 100 / horizon + noise / 4;
                b = 160 + x * 60 / kWidth + noise / 4;
            } else {
                const int depth = (y - horizon) * 255 / (kHeight - horizon);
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
        for (int y = std::max(0, y0); y < std::min(kHeight, y0 + h); ++y) {
            std::uint8_t* row = bgr.data() + static_cast<std::size_t>(y) * kWidth * 3;
            for (int x = std::max(0, x0); x < std::min(kWidth, x0 + w); ++x) {
                const int n = grain ? random.below(2 * grain + 1) - grain : 0;
                const int shade = (x - x0) * 40 / std::max(1, w);
                row[x * 3] = clampByte(b + n - shade);
                row[x * 3 + 1] = clampByte(g + n - shade);
                row[x * 3 + 2] = clampByte(r + n - shade);
            }
        }
    };
    for (int i = 0; i < 40; ++i) {
        fill(random.below(kWidth), random.below(kHeight), 20 + random.below(300),
             20 + random.below(300), random.below(256), random.below(256), random.below(256), 12);
    }
    for (int i = 0; i < 60; ++i) {
        const bool across = random.below(2) == 0;
        fill(random.below(kWidth), random.below(kHeight), across ? 200 + random.below(600) : 2,
             across ? 2 : 200 + random.below(400), 230, 230, 230, 0);
    }
    // HUD: rows of glyph-sized blocks, 1 or 2 pixels wide strokes.
    for (int line = 0; line < 6; ++line) {
        const int y0 = 20 + line * 22;
        for (int glyph = 0; glyph < 40; ++glyph) {
            const int x0 = 20 + glyph * 11;
            for (int stroke = 0; stroke < 4; ++stroke) {
                fill(x0 + random.below(8), y0 + random.below(12), 1 + random.below(2),
                     2 + random.below(8), 255, 255, 80, 0);
            }
        }
    }
    return bgr;
}

void writeBmp(const fs::path& file, const std::vector<std::uint8_t>& bgr) {
    const std::uint32_t rowBytes = kWidth * 3; // a multiple of 4 at this width
    const std::uint32_t pixelBytes = rowBytes * kHeight;
    std::uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            header[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    };
    put32(2, 54 + pixelBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, kWidth);
    put32(22, kHeight);
    header[26] = 1;
    header[28] = 24;
    put32(34, pixelBytes);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int y = kHeight - 1; y >= 0; --y) {
        out.write(reinterpret_cast<const char*>(bgr.data()) +
                      static_cast<std::size_t>(y) * rowBytes,
                  rowBytes);
    }
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void generate(const fs::path& folder, int count) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Shot%04d.bmp", i + 1);
        writeBmp(folder / name, makeScreenshot(static_cast<std::uint32_t>(i + 1)));
    }
}

fs::path layOutGame(const fs::path& game, int count) {
    fs::create_directories(game / "System");
    std::ofstream(game / "System" / "UT2004.exe") << "MZ";
    generate(game / "ScreenShots", count);
    return game;
}

int timeRun(const fs::path& game) {
    BenchHost host(game.string());
    const auto start = std::chrono::steady_clock::now();
    const bool completed = vantrel::watch::ProcessScreenshots(ProcessingAction::Convert, host);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("convert run: %.3f s%s\n", seconds.count(), completed ? "" : " (FAILED)");
    return completed ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: vantrel_bench_convert [--count N] [--dir FOLDER]\n"
                         "       vantrel_bench_convert --generate FOLDER [--count N]\n"
                         "       vantrel_bench_convert --run GAMEFOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int count = 50;
    fs::path base = "/var/tmp";
    fs::path generateInto;
    fs::path runOver;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--count") {
            count = std::atoi(argv[++i]);
        } else if (arg == "--dir") {
            base = argv[++i];
        } else if (arg == "--generate") {
            generateInto = argv[++i];
        } else if (arg == "--run") {
            runOver = argv[++i];
        } else {
            return usage();
        }
    }
    if (count < 1) {
        return usage();
    }
    try {
        if (!generateInto.empty()) {
            generate(generateInto, count);
            return 0;
        }
        if (!runOver.empty()) {
            return timeRun(runOver);
        }
        std::string pattern = (base / "vantrel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            return 1;
        }
        const fs::path temp = pattern;
        std::printf("folder: %s\n", temp.c_str());
        layOutGame(temp / "UT2004", count);
        // The screenshots' own write-back must not land inside the timed run.
        ::sync();
        const int status = timeRun(temp / "UT2004");
        fs::remove_all(temp);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_bench_convert: %s\n", e.what());
        return 1;
    }
}
