// SPDX-License-Identifier: MIT
#pragma once

// The real program on its own X server with openbox, driven as a person would:
// through its windows, its tray icon and its menu. The fixture below starts the
// program, a notification area and other programs there, finds the program's
// windows and ends every program it started with the test.

#include "e2e/desktop.h"
#include "support/child_process.h"
#include "support/settings_file.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantrel::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildOptions;
using test::ChildProcess;
using test::readText;
using test::settingsKeys;
using test::SettingsKeys;
using test::valueOf;
using test::writeText;
using test::XvfbServer;

// Generous: the machine may be busy with a parallel build.
inline constexpr auto kDeadline = 20s;

// Polls `condition` until it holds or `timeout` passes; says whether it held.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = kDeadline) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class VantrelOnADesktop : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = root_ / "bin" / "vantrel";
        fs::create_directories(program_.parent_path());
        fs::copy_file(VANTREL_PROGRAM, program_);
        home_ = root_ / "home";
        configHome_ = (root_ / "config").string();
        fs::create_directories(home_);
        fs::create_directory(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all);

        x_ = std::make_unique<XvfbServer>();
        x_->startWindowManager();
        desktop_ = std::make_unique<Desktop>(x_->display());
    }

    void TearDown() override {
        // Last started first: the program before the tray and the bus it uses.
        for (auto child = children_.rbegin(); child != children_.rend(); ++child)
            (*child)->stop(2s);
        children_.clear();
        desktop_.reset();
        x_.reset();
    }

    // Puts up a notification area, as a desktop panel does.
    void startTray() {
        ChildOptions options;
        options.environment = {{"DISPLAY", x_->display()}};
        start({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
               "--height", "32"},
              options);
        ASSERT_TRUE(eventually([&] { return desktop_->selectionOwned("_NET_SYSTEM_TRAY_S0"); }))
            << "trayer did not take the tray";
    }

    // A session bus of the test's own, with no services to start on demand, for the
    // programs started after this.
    void startSessionBus() {
        const fs::path config = root_ / "session-bus.conf";
        writeText(
            config,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
            "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:path=" +
                (root_ / "bus").string() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy>"
                "</busconfig>\n");
        ChildOptions options;
        options.pipeStdout = true;
        ChildProcess& bus = start({"dbus-daemon", "--config-file=" + config.string(), "--nofork",
                                   "--nopidfile", "--print-address=1"},
                                  options);
        const auto address = bus.readLine(kDeadline);
        ASSERT_TRUE(address && !address->empty()) << "dbus-daemon did not start";
        sessionBus_ = *address;
    }

    // A status tray on the session bus, as a KDE, Xfce or GNOME (AppIndicator) panel
    // runs one: the StatusNotifierWatcher that tray icons register with, and their host.
    void startStatusTray() {
        ChildOptions options;
        options.environment = {{"DBUS_SESSION_BUS_ADDRESS", sessionBus_}};
        options.pipeStdin = true;
        options.pipeStdout = true;
        options.keepStderr = true;
        statusTray_ = &start({VANTREL_SNI_HOST}, options);
        ASSERT_EQ(fromStatusTray("ready"), "ready") << "the status tray did not start";
    }

    // Tells the status tray to do what a person does with a tray icon (see sni_host.cpp).
    void tellStatusTray(const std::string& command) {
        ASSERT_TRUE(statusTray_->writeLine(command)) << "the status tray has gone";
    }

    // The status tray's next line that starts with `word`; the lines it says meanwhile
    // are kept for later questions. Nothing when no such line comes in time.
    std::optional<std::string> fromStatusTray(const std::string& word) {
        const auto matches = [&word](const std::string& line) {
            return line.compare(0, word.size(), word) == 0 &&
                   (line.size() == word.size() || line[word.size()] == ' ');
        };
        for (auto kept = statusTrayLines_.begin(); kept != statusTrayLines_.end(); ++kept) {
            if (matches(*kept)) {
                std::string line = *kept;
                statusTrayLines_.erase(kept);
                return line;
            }
        }
        const auto end = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < end) {
            const auto line =
                statusTray_->readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now()));
            if (!line)
                break;
            if (matches(*line))
                return line;
            statusTrayLines_.push_back(*line);
        }
        return std::nullopt;
    }

    ChildProcess& startVantrel() {
        ChildOptions options;
        options.environment = {
            {"DISPLAY", x_->display()},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
            {"HOME", home_.string()},
            // Where the settings go when they cannot be kept beside the program.
            {"XDG_CONFIG_HOME", configHome_},
            // Without a session bus of the test's, none at all: Qt's tray is then the X11
            // one that trayer hosts.
            {"DBUS_SESSION_BUS_ADDRESS",
             sessionBus_.empty() ? "unix:path=" + (root_ / "no-bus").string() : sessionBus_},
        };
        options.environment.insert(options.environment.end(), environment_.begin(),
                                   environment_.end());
        options.keepStderr = true;
        std::vector<std::string> argv = launcher_;
        argv.push_back(program_.string());
        return start(argv, options);
    }

    ChildProcess& start(const std::vector<std::string>& argv, const ChildOptions& options) {
        children_.push_back(std::make_unique<ChildProcess>(argv, options));
        return *children_.back();
    }

    fs::path settingsFile() const { return program_.parent_path() / "vantrel.ini"; }
    fs::path userSettingsFile() const { return root_ / "config" / "vantrel" / "vantrel.ini"; }

    void writeSettings(const SettingsKeys& values, const fs::path& file = {}) {
        test::writeSettingsKeys(file.empty() ? settingsFile() : file, values);
    }

    // A settings file for a start after the first, with the given action key set.
    void writeSettings(const std::string& action, bool minimized, const std::string& utFolder) {
        writeSettings(test::laterStartKeys(action, minimized, utFolder));
    }

    std::vector<WindowId> trayIcons() { return desktop_->windowsOfInstance("vantrel", "trayer"); }

    // The one viewable window titled `title`, once it is up.
    std::optional<WindowId> awaitWindow(const std::string& title) {
        std::optional<WindowId> found;
        eventually([&] {
            const auto windows = desktop_->windowsTitled(title);
            if (windows.size() == 1)
                found = windows.front();
            return found.has_value();
        });
        return found;
    }

    // A minimised (iconic) window of the program, once there is one. Made an ordinary
    // window to be listed in the taskbar, it may be a new X window.
    std::optional<WindowId> awaitMinimisedWindow() {
        std::optional<WindowId> found;
        eventually([&] {
            for (const WindowId candidate : desktop_->windowsOfInstance("vantrel")) {
                if (desktop_->wmState(candidate) == WmState::Iconic)
                    found = candidate;
            }
            return found.has_value();
        });
        return found;
    }

    bool awaitNoWindow(const std::string& title) {
        return eventually([&] { return desktop_->windowsTitled(title).empty(); });
    }

    // The tray icon once it is up and the tray has settled it in its place.
    std::optional<WindowId> awaitTrayIcon() {
        std::optional<WindowId> icon;
        std::optional<vantrel::e2e::Rect> last;
        int steady = 0;
        eventually([&] {
            icon.reset();
            for (const WindowId window : trayIcons()) {
                if (desktop_->viewable(window))
                    icon = window;
            }
            const auto place = icon ? desktop_->geometry(*icon) : std::nullopt;
            const bool same = place && last && place->x == last->x && place->y == last->y &&
                              place->width == last->width && place->height == last->height;
            steady = same ? steady + 1 : 0;
            last = place;
            return steady >= 3;
        });
        return steady >= 3 ? icon : std::nullopt;
    }

    // Clicks the middle of `window` with `button` until `done` holds, as a person clicks
    // again when a program was too busy to notice; says whether it came to hold.
    bool clickUntil(WindowId window, int button, const std::function<bool()>& done) {
        return eventually([&] {
            const auto place = desktop_->geometry(window);
            if (!place)
                return false;
            desktop_->click(place->x + place->width / 2, place->y + place->height / 2, button);
            return eventually(done, 5s);
        });
    }

    // Opens the tray icon's menu with the right button and picks one of its three items.
    void pickFromTrayMenu(WindowId icon, int item) {
        std::optional<WindowId> menu;
        ASSERT_TRUE(clickUntil(icon, 3, [&] {
            const auto popups = desktop_->popupsOf("vantrel");
            if (popups.size() == 1)
                menu = popups.front();
            return menu.has_value();
        })) << "the tray menu did not open";
        const auto area = desktop_->geometry(*menu);
        ASSERT_TRUE(area);
        // Three items of one height fill the menu.
        desktop_->click(area->x + area->width / 2, area->y + area->height * (2 * item + 1) / 6, 1);
    }

    // Ends the program as the desktop session does, and dismisses the error box, beside
    // the options window, that reports the settings it could not write.
    void endAndDismissSettingsError(ChildProcess& vantrel, WindowId window) {
        vantrel.signal(SIGTERM);
        std::optional<WindowId> error;
        ASSERT_TRUE(eventually([&] {
            for (const WindowId candidate : desktop_->windowsTitled("Vantrel")) {
                if (candidate != window)
                    error = candidate;
            }
            return error.has_value();
        })) << "no error box";
        EXPECT_FALSE(vantrel.waitFor(200ms)) << "ended before the error was dismissed";
        desktop_->close(*error);
        EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
    }

    static int exitCode(const std::optional<int>& status) {
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    vantrel::test::TempDir folder_;
    const fs::path root_ = folder_.path();
    // What a start runs, and with which home and settings folders: a copy of the built
    // program in a folder of the test's own, unless a test sets them before it starts.
    fs::path program_;
    // Put before the program's name, to start it another way (as another user, say).
    std::vector<std::string> launcher_;
    fs::path home_;
    // $XDG_CONFIG_HOME; empty, the program takes the home folder's ".config".
    std::string configHome_;
    // More of the program's environment, for a test's own desktop settings.
    std::vector<std::pair<std::string, std::string>> environment_;
    // The address of the test's own session bus, once started.
    std::string sessionBus_;
    ChildProcess* statusTray_ = nullptr;
    std::deque<std::string> statusTrayLines_;
    std::unique_ptr<XvfbServer> x_;
    std::unique_ptr<Desktop> desktop_;
    std::vector<std::unique_ptr<ChildProcess>> children_;
};

} // namespace vantrel::e2e
