// SPDX-License-Identifier: MIT
// Times the watch cycle's tick while the game is not running, as the program
// spends it every half second or so all day: on a private Xvfb with 100 mapped
// top-level windows of other programs, first without a window manager (the
// finder walks the root's children) and then under openbox (it reads the
// client list); each without and with the look for the game's process (Linux,
// a native game folder chosen) among 300 other processes of the user. Also
// shows whether the heap grows from tick to tick.
//
//   vantrel_bench_tick [--windows N] [--processes P] [--ticks T]
//
// Needs Xvfb and openbox.

#include "platform/game_process.h"
#include "platform/game_window.h"
#include "support/xvfb_server.h"
#include "watch/watch_cycle.h"
#include "watch/watch_host.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::settings::ProcessingAction;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The options window as far as a tick without the game needs it: the real
// finders, and nothing else is ever reached. The process is looked for only
// when given the game's executables.
class TickHost : public vantrel::watch::WatchHost {
public:
    explicit TickHost(std::vector<std::string> executables)
        : executables_(std::move(executables)) {}

    bool actionChecked(ProcessingAction) const override { return false; }
    std::string utFolder() const override { return {}; }
    std::string copyScreenshotsFolder() const override { return {}; }
    int jpgCompression() const override { return 25; }
    bool gameWindowExists() override { return finder_.gameWindowExists(); }
    bool gameProcessRuns() override {
        return !executables_.empty() && processes_.gameProcessRuns(executables_);
    }
    void stopTimer() override {}
    void trayModify(vantrel::watch::TrayIcon, const std::string&) override {}
    void trayDelete() override {}
    void showWindow() override {}
    void showWarning(const std::string&) override {}
    void showRunNote(const std::string&, const std::string&) override {}
    void logEvent(const std::string&) const override {}

private:
    vantrel::platform::GameWindowFinder finder_;
    vantrel::platform::GameProcessFinder processes_;
    std::vector<std::string> executables_;
};

// Processes of the user's that wait, as a desktop session's do.
class OtherProcesses {
public:
    explicit OtherProcesses(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::pause();
                ::_exit(0);
            }
            if (child > 0) {
                children_.push_back(child);
            }
        }
    }
    ~OtherProcesses() {
        for (const pid_t child : children_) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    OtherProcesses(const OtherProcesses&) = delete;
    OtherProcesses& operator=(const OtherProcesses&) = delete;

private:
    std::vector<pid_t> children_;
};

// A native game's folder: its executable, a copy of a program that waits.
std::string nativeGame(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "System");
    std::filesystem::copy_file("/bin/sleep", folder / "System" / "UT2004",
                               std::filesystem::copy_options::overwrite_existing);
    return (folder / "System" / "UT2004").string();
}

// Other programs' windows, made and mapped from one connection.
class Windows {
public:
    explicit Windows(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            xcb_disconnect(c_);
            throw std::runtime_error("cannot connect to " + display);
        }
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Windows() { xcb_disconnect(c_); }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    void add(const std::string& instance, const std::string& windowClass) {
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen_->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        std::string value = instance;
        value.push_back('\0');
        value += windowClass;
        value.push_back('\0');
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(value.size()), value.data());
        xcb_map_window(c_, window);
        windows_.push_back(window);
    }

    void roundTrip() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // Waits until the window manager lists `count` clients.
    bool managed(std::size_t count) {
        const xcb_atom_t list = atom("_NET_CLIENT_LIST");
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, screen_->root, list, XCB_ATOM_WINDOW, 0, 65536),
                nullptr));
            if (reply &&
                static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4 >= count) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    xcb_connection_t* c_;
    xcb_screen_t* screen_;
    std::vector<xcb_window_t> windows_;
};

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

double microseconds(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// One desktop: `count` windows, with or without a window manager, and the
// native game's executable to look for among the processes, or none.
bool measure(bool windowManager, int count, int ticks, const std::string& executable) {
    vantrel::test::XvfbServer x;
    if (windowManager) {
        x.startWindowManager();
    }
    ::setenv("DISPLAY", x.display().c_str(), 1);
    Windows windows(x.display());
    for (int i = 0; i < count; ++i) {
        windows.add("app" + std::to_string(i), "App" + std::to_string(i));
    }
    windows.roundTrip();
    if (windowManager && !windows.managed(static_cast<std::size_t>(count))) {
        std::fprintf(stderr, "vantrel_bench_tick: openbox did not manage the windows\n");
        return false;
    }

    TickHost host(executable.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{executable});
    vantrel::watch::WatchCycle cycle(host);
    // The connection is made, and every buffer grown, by the first ticks.
    for (int i = 0; i < 100; ++i) {
        cycle.TimerTimer();
    }
    std::vector<Clock::duration> times(static_cast<std::size_t>(ticks));
    const std::size_t heapBefore = heapInUse();
    const std::clock_t cpuBefore = std::clock();
    for (Clock::duration& time : times) {
        const auto start = Clock::now();
        cycle.TimerTimer();
        time = Clock::now() - start;
    }
    const std::clock_t cpuAfter = std::clock();
    const std::size_t heapAfter = heapInUse();
    const bool quiet = !cycle.GameWasRunning;

    // The finders the ticks used do see the game when it comes: its process,
    // then its window.
    bool found = true;
    if (!executable.empty()) {
        const pid_t game = ::fork();
        if (game == 0) {
            ::execl(executable.c_str(), executable.c_str(), "60", nullptr);
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cycle.TimerTimer();
        found = cycle.GameWasRunning;
        ::kill(game, SIGKILL);
        ::waitpid(game, nullptr, 0);
        cycle.GameWasRunning = false;
    }
    windows.add("ut2004.exe", "ut2004.exe");
    windows.roundTrip();
    const bool seen = !windowManager || windows.managed(static_cast<std::size_t>(count) + 1);
    cycle.TimerTimer();
    found = found && seen && cycle.GameWasRunning;

    Clock::duration total{};
    for (const Clock::duration& time : times) {
        total += time;
    }
    std::sort(times.begin(), times.end());
    const double cpu = 1e6 * static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC / ticks;
    std::printf("%d windows, %s, %s: tick median %.0f us, mean %.0f us, 99th percentile %.0f "
                "us, max %.0f us; our CPU %.0f us a tick; heap in use after %d ticks %+ld "
                "bytes%s\n",
                count, windowManager ? "openbox (client list)" : "no window manager (tree walk)",
                executable.empty() ? "no process look" : "process look",
                microseconds(times[times.size() / 2]), microseconds(total) / ticks,
                microseconds(times[times.size() * 99 / 100]), microseconds(times.back()), cpu,
                ticks, static_cast<long>(heapAfter) - static_cast<long>(heapBefore),
                quiet && found ? "" : " (WRONG: the game window was not told apart)");
    return quiet && found;
}

int usage() {
    std::fprintf(stderr, "usage: vantrel_bench_tick [--windows N] [--processes P] [--ticks T]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int count = 100;
    int processes = 300;
    int ticks = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        if (arg == "--windows") {
            count = std::atoi(argv[++i]);
        } else if (arg == "--processes") {
            processes = std::atoi(argv[++i]);
        } else if (arg == "--ticks") {
            ticks = std::atoi(argv[++i]);
        } else {
            return usage();
        }
    }
    if (count < 0 || processes < 0 || ticks < 1) {
        return usage();
    }
    try {
        char folder[] = "/tmp/vantrel-tick-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            throw std::runtime_error("cannot make a folder");
        }
        const std::string executable = nativeGame(folder);
        const OtherProcesses others(processes);
        // A desktop session's processes are not new; the finder looks closely
        // at a process only during its first seconds.
        std::this_thread::sleep_for(std::chrono::seconds(11));
        bool right = true;
        for (const bool windowManager : {false, true}) {
            right = measure(windowManager, count, ticks, {}) && right;
            if (vantrel::platform::GameProcessFinder::worksHere()) {
                right = measure(windowManager, count, ticks, executable) && right;
            }
        }
        std::filesystem::remove_all(folder);
        return right ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantrel_bench_tick: %s\n", e.what());
        return 1;
    }
}
