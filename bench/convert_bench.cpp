// Times one Convert run over N full-HD screenshots, or only lays the
// screenshots out for another tool to time.
//
//   vantrel_bench_convert [--count N] [--dir FOLDER]   lay out and time a run in a new game
//                                                      folder under FOLDER (default /var/tmp)
//   vantrel_bench_convert --generate FOLDER [--count N] write the screenshots into FOLDER only
//   vantrel_bench_convert --run GAMEFOLDER              time a run over a laid-out game folder
//
// --format png lays out PNG screenshots, as the game's patch 3374 and later save them,
// instead of BMP ones.

#include "screenshot_picture.h"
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

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

void generate(const fs::path& folder, int count, bool png) {
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Shot%04d.%s", i + 1, png ? "png" : "bmp");
        const auto bgr = vantrel::bench::makeScreenshot(static_cast<std::uint32_t>(i + 1));
        writeFile(folder / name, png ? vantrel::bench::pngFile(bgr) : vantrel::bench::bmpFile(bgr));
    }
}

fs::path layOutGame(const fs::path& game, int count, bool png) {
    fs::create_directories(game / "System");
    std::ofstream(game / "System" / "UT2004.exe") << "MZ";
    generate(game / "ScreenShots", count, png);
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
    std::fprintf(stderr,
                 "usage: vantrel_bench_convert [--count N] [--dir FOLDER] [--format bmp|png]\n"
                 "       vantrel_bench_convert --generate FOLDER [--count N] [--format bmp|png]\n"
                 "       vantrel_bench_convert --run GAMEFOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int count = 50;
    fs::path base = "/var/tmp";
    fs::path generateInto;
    fs::path runOver;
    bool png = false;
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
        } else if (arg == "--format") {
            const std::string format = argv[++i];
            if (format != "bmp" && format != "png") {
                return usage();
            }
            png = format == "png";
        } else {
            return usage();
        }
    }
    if (count < 1) {
        return usage();
    }
    try {
        if (!generateInto.empty()) {
            generate(generateInto, count, png);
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
        layOutGame(temp / "UT2004", count, png);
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
