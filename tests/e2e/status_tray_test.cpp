// SPDX-License-Identifier: MIT
// The real program's tray icon in a status tray (a StatusNotifierItem host, as KDE
// Plasma, Xfce and GNOME with its AppIndicator extension run one): the panel shows the
// menu that the icon exports over D-Bus, and a left click reaches the program as an
// Activate call. The status tray runs on a session bus of the test's own.

#include "e2e/vantrel_on_a_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantrel::e2e::kDeadline;
using vantrel::e2e::settingsKeys;
using vantrel::e2e::SettingsKeys;
using vantrel::test::ChildProcess;

class InAStatusTray : public vantrel::e2e::VantrelOnADesktop {
protected:
    // A session bus with a status tray on it, and the program started in the tray.
    ChildProcess& startInTheTray() {
        startSessionBus();
        startStatusTray();
        writeSettings("disable", true, "");
        ChildProcess& vantrel = startVantrel();
        registered_ = fromStatusTray("registered").has_value();
        return vantrel;
    }

    // The answer of the status tray to `command`, by its first word.
    std::optional<std::string> ask(const std::string& command) {
        tellStatusTray(command);
        return fromStatusTray(command.substr(0, command.find(' ')));
    }

    bool registered_ = false;
};

TEST_F(InAStatusTray, PanelShowsTheTrayMenuAndExitSavesTheSettings) {
    const SettingsKeys given = {{"firstrun", "0"},  {"UT 2004 Folder", "/games/ut2004"},
                                {"Timer", "700"},   {"Compression", "40"},
                                {"Minimized", "1"}, {"disable", "1"}};
    writeSettings(given);
    startSessionBus();
    startStatusTray();
    ChildProcess& vantrel = startVantrel();
    ASSERT_TRUE(fromStatusTray("registered")) << "no icon in the status tray";

    EXPECT_EQ(ask("tip"), "tip Vantrel");
    EXPECT_EQ(ask("menu"), "menu Show Options|Visit Orlisk|Exit");

    EXPECT_EQ(ask("click Exit"), "click Exit");
    EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
    EXPECT_TRUE(fromStatusTray("unregistered")) << "the icon stayed in the status tray";
    EXPECT_EQ(settingsKeys(settingsFile()), vantrel::test::savedUnchanged(given));
}

TEST_F(InAStatusTray, LeftClickShowsTheWindowAndClosingItBringsTheIconBackWithItsMenu) {
    ChildProcess& vantrel = startInTheTray();
    ASSERT_TRUE(registered_) << "no icon in the status tray";

    EXPECT_EQ(ask("activate"), "activate");
    const auto window = awaitWindow("Vantrel");
    ASSERT_TRUE(window) << "a left click did not show the window";
    EXPECT_TRUE(fromStatusTray("unregistered")) << "icon and window are both up";

    desktop_->close(*window);
    EXPECT_TRUE(fromStatusTray("registered")) << "closing the window did not bring the icon back";
    EXPECT_TRUE(awaitNoWindow("Vantrel"));
    EXPECT_EQ(ask("menu"), "menu Show Options|Visit Orlisk|Exit");

    EXPECT_EQ(ask("click Show Options"), "click Show Options");
    EXPECT_TRUE(awaitWindow("Vantrel")) << "Show Options did not show the window";
    EXPECT_TRUE(fromStatusTray("unregistered")) << "icon and window are both up";
    EXPECT_FALSE(vantrel.waitFor(std::chrono::milliseconds(0)));
}

// Each size a status tray asks for is drawn, none scaled from another: its own 22 and 64
// pixels, and the sizes in between.
TEST_F(InAStatusTray, StatusTrayGetsTheBadgeDrawnAtEverySize) {
    startInTheTray();
    ASSERT_TRUE(registered_) << "no icon in the status tray";
    EXPECT_EQ(ask("icon"), "icon 16x16 22x22 24x24 32x32 48x48 64x64");
}

} // namespace
