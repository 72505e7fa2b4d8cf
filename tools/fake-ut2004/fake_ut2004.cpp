// fake-ut2004: lays out an Unreal Tournament 2004 folder with freshly taken
// screenshots and opens a window of the game's class. Closing the window (or
// the time-out) is the game's exit.

#include "game_window.h"
#include "png-writer/png_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path folder;
    int shots = 5;
    int width = 1024;
    int height = 768;
    int seconds = 0;  // 0: until the window is closed
    bool png = false; // the format of the game's current patch; BMP before it
};

constexpr const char* kUsage =
    "usage: fake-ut2004 FOLDER [--shots N] [--size WxH] [--seconds S] [--format F]\n"
    "       fake-ut2004 --help\n"
    "\n"
    "A stand-in for Unreal Tournament 2004, to try Vantrel without the game. It lays\n"
    "out FOLDER as a game folder (System/UT2004.exe and ScreenShots/), takes N new\n"
    "screenshots and shows a window of the game's class. Closing the window quits\n"
    "the game, and so does the end of S seconds.\n"
    "\n"
    "  --shots N     screenshots to take, 0 or more (default 5)\n"
    "  --size WxH    their size in pixels, at most 8192x8192 (default 1024x768)\n"
    "  --seconds S   quit after S seconds (default 0: only when the window closes)\n"
    "  --format F    bmp (the default, as versions before patch 3374 save them)\n"
    "                or png (patch 3374 and later)\n"
    "  --help        show this text and exit\n";

enum class Parsed { Run, Help, Wrong };

// A whole argument as a number, with nothing before or after it.
bool number(const char* text, int& value) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && stop != text;
}

Parsed parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return Parsed::Help;
    }
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            if (haveFolder || arg.empty())
                return Parsed::Wrong;
            o.folder = arg;
            haveFolder = true;
            continue;
        }
        // Every option takes a value; anything else starting with "-" is
        // refused rather than taken for a folder.
        if (i + 1 >= argc)
            return Parsed::Wrong;
        const char* value = argv[++i];
        if (arg == "--shots") {
            if (!number(value, o.shots))
                return Parsed::Wrong;
        } else if (arg == "--seconds") {
            if (!number(value, o.seconds))
                return Parsed::Wrong;
        } else if (arg == "--format") {
            if (std::strcmp(value, "png") != 0 && std::strcmp(value, "bmp") != 0)
                return Parsed::Wrong;
            o.png = std::strcmp(value, "png") == 0;
        } else if (arg == "--size") {
            const char* x = std::strchr(value, 'x');
            if (x == nullptr || !number(std::string(value, x).c_str(), o.width) ||
                !number(x + 1, o.height))
                return Parsed::Wrong;
        } else {
            return Parsed::Wrong;
        }
    }
    const bool valid = haveFolder && o.shots >= 0 && o.width > 0 && o.height > 0 &&
                       o.width <= 8192 && o.height <= 8192 && o.seconds >= 0;
    return valid ? Parsed::Run : Parsed::Wrong;
}

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xff);
}

// A picture busy enough to look like a frame of play: sky gradient, noisy
// ground, hard-edged shapes. Rows of red, green, blue, the top row first.
std::vector<std::uint8_t> picture(int width, int height, unsigned seed) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint32_t noise = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 27) - 16;
            int r, g, bl;
            if (y < height / 2) {
                r = 40 + 60 * y / height;
                g = 60 + 100 * y / height;
                bl = 160 + 80 * y / height;
            } else {
                r = 90 + grain * 2;
                g = 70 + grain;
                bl = 50 + grain;
            }
            const int cx = x - width * static_cast<int>(seed % 5 + 2) / 8;
            const int cy = y - height / 2;
            if (std::abs(cx) < width / 10 && std::abs(cy) < height / 6) {
                r = 200;
                g = 40 + static_cast<int>(seed * 30 % 200);
                bl = 30;
            }
            if ((x / 16 + y / 16) % 23 == 0) {
                r = g = bl = 240;
            }
            rgb.push_back(static_cast<std::uint8_t>(std::clamp(r, 0, 255)));
            rgb.push_back(static_cast<std::uint8_t>(std::clamp(g, 0, 255)));
            rgb.push_back(static_cast<std::uint8_t>(std::clamp(bl, 0, 255)));
        }
    }
    return rgb;
}

// A 24-bit bottom-up BMP, as versions before patch 3374 save them.
std::vector<std::uint8_t> bmpFile(int width, int height, const std::vector<std::uint8_t>& rgb) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t pixels = stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> b;
    b.reserve(54 + pixels);
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + pixels);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    put32(b, static_cast<std::uint32_t>(height));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, pixels);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row =
            rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        const std::size_t rowStart = b.size();
        for (int x = 0; x < width; ++x) {
            b.push_back(row[x * 3 + 2]);
            b.push_back(row[x * 3 + 1]);
            b.push_back(row[x * 3]);
        }
        b.resize(rowStart + stride, 0);
    }
    return b;
}

bool layOut(const Options& o) {
    std::error_code ec;
    fs::create_directories(o.folder / "System", ec);
    fs::create_directories(o.folder / "ScreenShots", ec);
    if (!fs::exists(o.folder / "System" / "UT2004.exe")) {
        std::ofstream(o.folder / "System" / "UT2004.exe") << "fake-ut2004\n";
    }
    int next = 0;
    for (int taken = 0; taken < o.shots; ++taken) {
        // Numbered past the files of its own format only, so a PNG can take
        // the name of an older BMP, as after the player updated the game.
        fs::path file;
        do {
            char name[32];
            std::snprintf(name, sizeof name, "Shot%05d.%s", ++next, o.png ? "png" : "bmp");
            file = o.folder / "ScreenShots" / name;
        } while (fs::exists(file));
        const auto rgb = picture(o.width, o.height, static_cast<unsigned>(next));
        const auto bytes = o.png ? vantrel::tools::encodeRgbPng(o.width, o.height, rgb)
                                 : bmpFile(o.width, o.height, rgb);
        if (bytes.empty())
            return false;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return fs::is_regular_file(o.folder / "System" / "UT2004.exe");
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    switch (parse(argc, argv, o)) {
    case Parsed::Help:
        std::fputs(kUsage, stdout);
        return 0;
    case Parsed::Wrong:
        std::fputs(kUsage, stderr);
        return 2;
    case Parsed::Run:
        break;
    }
    if (!layOut(o)) {
        std::fprintf(stderr, "fake-ut2004: cannot lay out %s\n", o.folder.string().c_str());
        return 1;
    }
    return showGameWindow(o.seconds);
}
