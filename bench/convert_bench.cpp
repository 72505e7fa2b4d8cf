// SPDX-License-Identifier: MIT
// Times Convert runs over screenshots like the game's, or only lays the
// screenshots out for other tools to time.
//
//   vantrel_bench_convert [--count N] [--size WxH] [--format bmp|png] [--encoders E] [--dir FOLDER]
//       lays out N screenshots (default 50 of 1920x1080) in a new game folder
//       under FOLDER (default /var/tmp), times a run over them and removes it
//   vantrel_bench_convert --generate FOLDER [--count N] [--size WxH] [--format bmp|png]
//       only writes the screenshots into FOLDER
//   vantrel_bench_convert --run GAMEFOLDER [--encoders E] [--flushers on|off]
//       times a run over a laid-out game folder
//   vantrel_bench_convert --many N [--dir FOLDER]
//       a folder of N small screenshots as a long-kept folder looks: a third
//       already have an identical JPEG, a third find another file under their
//       JPEG's name, and stale temporary files lie about; times the listing,
//       the clean-up of the temporaries and the run, each per file
//
// --encoders 1 runs with one encoder thread; 0 (the default) with one per core,
// as the program does. --flushers off leaves out the threads that write the
// targets to disk: the thread that names them writes each itself and waits
// for the disk, as a run with one thread for the disk does.

#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"
#include "platform/file_system.h"
#include "screenshot_picture.h"
#include "watch/processing.h"
#include "watch/watch_host.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using vantrel::settings::ProcessingAction;
using Clock = std::chrono::steady_clock;

namespace {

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
    bool gameProcessRuns() override { return false; }
    void stopTimer() override {}
    void trayModify(vantrel::watch::TrayIcon, const std::string&) override {}
    void trayDelete() override {}
    void showWindow() override {}
    void showWarning(const std::string&) override {}
    void showRunNote(const std::string&, const std::string&) override {}
    void logEvent(const std::string&) const override {}

private:
    std::string game_;
};

struct Options {
    int count = 50;
    int width = vantrel::bench::kWidth;
    int height = vantrel::bench::kHeight;
    bool png = false;
    unsigned encoders = 0;
    bool flushers = true;
    fs::path base = "/var/tmp";
    fs::path generateInto;
    fs::path runOver;
    int many = 0;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string shotName(int index, const char* extension) {
    char name[32];
    std::snprintf(name, sizeof name, "Shot%05d.%s", index + 1, extension);
    return name;
}

void generate(const fs::path& folder, const Options& options) {
    fs::create_directories(folder);
    for (int i = 0; i < options.count; ++i) {
        const auto shot = vantrel::bench::makeScreenshot(static_cast<std::uint32_t>(i + 1),
                                                         options.width, options.height);
        writeFile(folder / shotName(i, options.png ? "png" : "bmp"),
                  options.png ? vantrel::bench::pngFile(shot) : vantrel::bench::bmpFile(shot));
    }
}

fs::path layOutGame(const fs::path& game) {
    fs::create_directories(game / "System");
    std::ofstream(game / "System" / "UT2004.exe") << "MZ";
    fs::create_directories(game / "ScreenShots");
    return game / "ScreenShots";
}

unsigned encodersOf(const Options& options) {
    return options.encoders > 0 ? options.encoders
                                : std::max(1u, std::thread::hardware_concurrency());
}

int timeRun(const fs::path& game, const Options& options) {
    BenchHost host(game.string());
    vantrel::watch::RunOptions run;
    run.encoders = options.encoders;
    run.flushingThreads = options.flushers;
    const auto start = Clock::now();
    const vantrel::watch::RunReport report =
        vantrel::watch::ProcessScreenshots(ProcessingAction::Convert, host, run);
    const bool completed = report.completed() && report.kept.empty();
    std::printf("convert run: %.3f s with %u encoders%s%s\n", secondsSince(start),
                encodersOf(options), options.flushers ? "" : ", no flushing threads",
                completed ? "" : " (FAILED)");
    return completed ? 0 : 1;
}

std::string temporaryName(int index) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name(1, '.');
    name += shotName(index, "jpg");
    name += vantrel::platform::kTemporaryMarker;
    for (int i = 0, v = index * 7919 + 13; i < 6; ++i, v /= 62) {
        name += kLetters[v % 62];
    }
    return name;
}

int countNames(const fs::path& folder, const std::string& part) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The folder of `count` small screenshots a player keeps for years, and one
// run over it.
int timeMany(const fs::path& game, int count) {
    const fs::path shots = layOutGame(game);
    int identical = 0;
    int other = 0;
    int temporaries = 0;
    for (int i = 0; i < count; ++i) {
        const auto shot =
            vantrel::bench::makeScreenshot(static_cast<std::uint32_t>(i + 1), 64, 36 + i % 5);
        const std::vector<std::uint8_t> bmp = vantrel::bench::bmpFile(shot);
        writeFile(shots / shotName(i, "bmp"), bmp);
        if (i % 10 == 0) {
            writeFile(shots / temporaryName(i), {'h', 'a', 'l', 'f'});
            ++temporaries;
        }
        if (i % 3 == 0) {
            continue;
        }
        vantrel::image::Picture picture;
        std::vector<std::uint8_t> jpeg;
        if (!vantrel::image::readScreenshot(bmp, picture) ||
            !vantrel::image::encodeJpeg(picture, 100 - kCompression, jpeg)) {
            throw std::runtime_error("cannot encode a screenshot");
        }
        if (i % 3 == 1) {
            ++identical;
        } else {
            // As long as the JPEG, so the run reads it to find it is another.
            std::reverse(jpeg.begin(), jpeg.end());
            ++other;
        }
        writeFile(shots / shotName(i, "jpg"), jpeg);
    }
    ::sync();

    std::vector<std::string> names;
    auto start = Clock::now();
    vantrel::platform::listMatching(shots.string(), {".bmp", ".png"}, names);
    const double listing = secondsSince(start);
    start = Clock::now();
    vantrel::platform::removeStaleTemporaries(shots.string());
    const double cleanup = secondsSince(start);
    const int temporariesLeft = countNames(shots, std::string(vantrel::platform::kTemporaryMarker));

    BenchHost host(game.string());
    start = Clock::now();
    const vantrel::watch::RunReport report =
        vantrel::watch::ProcessScreenshots(ProcessingAction::Convert, host);
    const bool completed = report.completed() && report.kept.empty();
    const double run = secondsSince(start);

    const int sourcesLeft = countNames(shots, ".bmp");
    const int numbered = countNames(shots, " (2).jpg");
    const bool right = completed && static_cast<int>(names.size()) == count &&
                       temporariesLeft == 0 && sourcesLeft == 0 && numbered == other;
    std::printf("%d screenshots (%d with an identical JPEG, %d with another file under its "
                "name, %d stale temporaries):\n",
                count, identical, other, temporaries);
    std::printf("  listing %.2f ms (%.2f us a file), clean-up %.2f ms (%.2f us a file), run "
                "%.3f s (%.3f ms a file)%s\n",
                listing * 1e3, listing * 1e6 / count, cleanup * 1e3, cleanup * 1e6 / count, run,
                run * 1e3 / count, right ? "" : " (WRONG RESULT)");
    return right ? 0 : 1;
}

fs::path makeTemporaryFolder(const fs::path& base) {
    std::string pattern = (base / "vantrel-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder under " + base.string());
    }
    return pattern;
}

int usage() {
    std::fprintf(stderr, "usage: vantrel_bench_convert [--count N] [--size WxH] [--format bmp|png] "
                         "[--encoders E] [--dir FOLDER]\n"
                         "       vantrel_bench_convert --generate FOLDER [--count N] [--size WxH] "
                         "[--format bmp|png]\n"
                         "       vantrel_bench_convert --run GAMEFOLDER [--encoders E] "
                         "[--flushers on|off]\n"
                         "       vantrel_bench_convert --many N [--dir FOLDER]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--count") {
            options.count = std::atoi(value.c_str());
        } else if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2) {
                return false;
            }
        } else if (arg == "--format") {
            if (value != "bmp" && value != "png") {
                return false;
            }
            options.png = value == "png";
        } else if (arg == "--encoders") {
            options.encoders = static_cast<unsigned>(std::atoi(value.c_str()));
        } else if (arg == "--flushers") {
            if (value != "on" && value != "off") {
                return false;
            }
            options.flushers = value == "on";
        } else if (arg == "--dir") {
            options.base = value;
        } else if (arg == "--generate") {
            options.generateInto = value;
        } else if (arg == "--run") {
            options.runOver = value;
        } else if (arg == "--many") {
            options.many = std::atoi(value.c_str());
        } else {
            return false;
        }
    }
    return options.count >= 1 && options.width >= 1 && options.height >= 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return usage();
    }
    try {
        if (!options.generateInto.empty()) {
            generate(options.generateInto, options);
            return 0;
        }
        if (!options.runOver.empty()) {
            return timeRun(options.runOver, options);
        }
        const fs::path temp = makeTemporaryFolder(options.base);
        int status = 0;
        if (options.many > 0) {
            status = timeMany(temp / "UT2004", options.many);
        } else {
            std::printf("folder: %s\n", temp.c_str());
            generate(layOutGame(temp / "UT2004"), options);
            // The screenshots' own write-back must not land inside the timed run.
            ::sync();
            status = timeRun(temp / "UT2004", options);
        }
        fs::remove_all(temp);
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_bench_convert: %s\n", e.what());
        return 1;
    }
}
