// SPDX-License-Identifier: MIT
// fake-ut2004: lays out an Unreal Tournament 2004 folder with freshly taken
// screenshots and plays the game as players run it: the Windows game (on
// Linux as Wine runs it), or the native Linux game. Closing its window (or the
// time-out) is the game's exit.

#include "game_process.h"
#include "game_window.h"
#include "png-writer/png_writer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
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
    // BMP rows padded to 4 bytes as the format asks, rather than exactly
    // width x 3 bytes as the game's engine writes them.
    bool paddedBmp = false;
    // The native Linux game rather than the Windows game.
    bool native = false;
    bool window = true;
};

// The way the process goes on as the game once the folder is laid out: the
// option that tells the program so, then the seconds and the window class
// ("none" for no window).
constexpr std::string_view kPlayOption = "--play-as-game";

constexpr const char* kUsage =
    "usage: fake-ut2004 FOLDER [--shots N] [--size WxH] [--seconds S] [--format F]\n"
    "                   [--bmp L] [--native] [--no-window]\n"
    "       fake-ut2004 --help\n"
    "\n"
    "A stand-in for Unreal Tournament 2004, to try Vantrel without the game. It lays\n"
    "out FOLDER as a game folder (System/UT2004.exe and ScreenShots/), takes N new\n"
    "screenshots, each a new picture, and shows a window of the game's class. On\n"
    "Linux it runs as Wine runs the game: its command line names the game's\n"
    "executable by its Z: path. Closing the window quits the game, and so does the\n"
    "end of S seconds.\n"
    "\n"
    "  --shots N     screenshots to take, 0 or more (default 5)\n"
    "  --size WxH    their size in pixels, at most 8192x8192 (default 1024x768)\n"
    "  --seconds S   quit after S seconds (default 0: only when the window closes)\n"
    "  --format F    bmp (the default, as versions before patch 3374 save them)\n"
    "                or png (patch 3374 and later)\n"
    "  --bmp L       engine (the default: rows of exactly width x 3 bytes, as the\n"
    "                game's engine writes them) or textbook (rows padded to 4 bytes)\n"
    "  --native      the native Linux game of the 2026 installer: FOLDER holds\n"
    "                System/UT2004, which runs, and the screenshots go to the\n"
    "                player's ~/.ut2004/ScreenShots (Linux only)\n"
    "  --no-window   show no window, as the native game on a Wayland desktop; the\n"
    "                game quits after S seconds, or when it is interrupted\n"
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
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return Parsed::Help;
        }
    }
    bool haveFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            if (haveFolder || arg.empty()) {
                return Parsed::Wrong;
            }
            o.folder = arg;
            haveFolder = true;
            continue;
        }
        if (arg == "--native") {
            o.native = true;
            continue;
        }
        if (arg == "--no-window") {
            o.window = false;
            continue;
        }
        // Every other option takes a value; anything else starting with "-" is
        // refused rather than taken for a folder.
        if (i + 1 >= argc) {
            return Parsed::Wrong;
        }
        const char* value = argv[++i];
        if (arg == "--shots") {
            if (!number(value, o.shots)) {
                return Parsed::Wrong;
            }
        } else if (arg == "--seconds") {
            if (!number(value, o.seconds)) {
                return Parsed::Wrong;
            }
        } else if (arg == "--format") {
            if (std::strcmp(value, "png") != 0 && std::strcmp(value, "bmp") != 0) {
                return Parsed::Wrong;
            }
            o.png = std::strcmp(value, "png") == 0;
        } else if (arg == "--bmp") {
            if (std::strcmp(value, "engine") != 0 && std::strcmp(value, "textbook") != 0) {
                return Parsed::Wrong;
            }
            o.paddedBmp = std::strcmp(value, "textbook") == 0;
        } else if (arg == "--size") {
            const char* x = std::strchr(value, 'x');
            if (x == nullptr || !number(std::string(value, x).c_str(), o.width) ||
                !number(x + 1, o.height)) {
                return Parsed::Wrong;
            }
        } else {
            return Parsed::Wrong;
        }
    }
    const bool valid = haveFolder && o.shots >= 0 && o.width > 0 && o.height > 0 &&
                       o.width <= 8192 && o.height <= 8192 && o.seconds >= 0 &&
                       (!o.native || nativeGameRunsHere());
    return valid ? Parsed::Run : Parsed::Wrong;
}

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back((v >> (8 * i)) & 0xff);
    }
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

// A 24-bit bottom-up BMP, as versions before patch 3374 save them: the engine
// writes each row as exactly width x 3 bytes, without the padding to 4 bytes
// that the format asks for.
std::vector<std::uint8_t> bmpFile(int width, int height, const std::vector<std::uint8_t>& rgb,
                                  bool padded) {
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(width) * 3;
    const std::uint32_t stride = padded ? (rowBytes + 3) & ~3u : rowBytes;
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

// The game's executable below the folder: the Windows game's, or the native
// game's on x86-64.
fs::path executableOf(const Options& o) {
    return o.folder / "System" / (o.native ? "UT2004" : "UT2004.exe");
}

// Where the game saves its screenshots: below its folder, or for the native
// game below the player's own folder.
fs::path screenshotsOf(const Options& o) {
    return o.native ? homeFolder() / ".ut2004" / "ScreenShots" : o.folder / "ScreenShots";
}

// A seed of its own for every screenshot of every call and format, so that no
// two pictures are alike, as no two moments of play are.
unsigned pictureSeed(int number, bool png) {
    const auto now =
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return static_cast<unsigned>(now ^ (now >> 32)) * 2654435761u +
           static_cast<unsigned>(number) * 40503u + (png ? 7u : 0u);
}

bool layOut(const Options& o) {
    std::error_code ec;
    fs::create_directories(o.folder / "System", ec);
    const fs::path shots = screenshotsOf(o);
    fs::create_directories(shots, ec);
    if (o.native) {
        if (!layOutNativeExecutable(executableOf(o))) {
            return false;
        }
    } else if (!fs::exists(executableOf(o))) {
        std::ofstream(executableOf(o)) << "fake-ut2004\n";
    }
    int next = 0;
    for (int taken = 0; taken < o.shots; ++taken) {
        // Numbered past the files of its own format only, so a PNG can take
        // the name of an older BMP, as after the player updated the game.
        fs::path file;
        do {
            char name[32];
            std::snprintf(name, sizeof name, "Shot%05d.%s", ++next, o.png ? "png" : "bmp");
            file = shots / name;
        } while (fs::exists(file));
        const auto rgb = picture(o.width, o.height, pictureSeed(next, o.png));
        const auto bytes = o.png ? vantrel::tools::encodeRgbPng(o.width, o.height, rgb)
                                 : bmpFile(o.width, o.height, rgb, o.paddedBmp);
        if (bytes.empty()) {
            return false;
        }
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    return fs::is_regular_file(executableOf(o));
}

// "/a/b" as Wine's Z: drive names it: "Z:\a\b".
std::string onDriveZ(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).lexically_normal().string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// Plays the game: the window of its class, or none, until it is closed.
int play(int seconds, std::string_view windowClass) {
    if (windowClass == "none") {
        std::printf("ready\n");
        std::fflush(stdout);
        waitWithoutWindow(seconds);
        std::printf("closed\n");
        return 0;
    }
    return showGameWindow(seconds, std::string(windowClass));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && argv[1] == kPlayOption) {
        int seconds = 0;
        return number(argv[2], seconds) ? play(seconds, argv[3]) : 2;
    }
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
    // The native game's SDL window is named after its executable; Wine names
    // the Windows game's window after its executable too.
    const std::string windowClass = !o.window ? "none" : o.native ? "UT2004" : "ut2004.exe";
    const std::vector<std::string> game{std::string(kPlayOption), std::to_string(o.seconds),
                                        windowClass};
    // The game's own process: the native executable, or this program as Wine
    // names the game it runs.
    if (o.native) {
        const fs::path executable = fs::absolute(executableOf(o)).lexically_normal();
        continueAs(executable, executable.string(), game);
    } else {
        continueAs(ownExecutable(), onDriveZ(executableOf(o)), game);
    }
    return play(o.seconds, windowClass);
}
