// SPDX-License-Identifier: MIT
// The installed program as a new user meets it: started from a folder that user cannot
// write, it keeps the settings in the user's own ~/.config/vantrel/vantrel.ini and finds
// them at the next start. Once from the package's files unpacked in a folder, and, as
// root, from the package installed with apt and removed again.

#include "e2e/vantrel_on_a_desktop.h"
#include "package/command.h"
#include "package/package_layout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vantrel::e2e::eventually;
using vantrel::e2e::kDeadline;
using vantrel::e2e::settingsKeys;
using vantrel::e2e::VantrelOnADesktop;
using vantrel::e2e::WindowId;
using vantrel::package_test::CommandResult;
using vantrel::package_test::installedFiles;
using vantrel::package_test::kDebianPackage;
using vantrel::package_test::program;
using vantrel::package_test::runCommand;
using vantrel::test::ChildProcess;
using vantrel::test::writeText;

constexpr std::uint32_t kKeyReturn = 0xff0d;

// Places in the options window, from its top-left corner: the "..." button beside the
// game's folder, and the "Convert Screenshots to jpg" choice.
constexpr std::pair<int, int> kBrowseGameFolder{348, 47};
constexpr std::pair<int, int> kConvertChoice{40, 312};
constexpr char kFolderDialogTitle[] = "Select the Unreal tournament 2004 Folder";

// A user id that no account has: a new user, with nothing of its own on the system.
uid_t unusedUserId() {
    for (uid_t uid = 50000; uid < 60000; ++uid) {
        if (::getpwuid(uid) == nullptr) {
            return uid;
        }
    }
    throw std::runtime_error("no free user id");
}

class InstalledVantrel : public VantrelOnADesktop {
protected:
    // Starts `program` from now on as a user who cannot write the program's folder: a
    // new user when the test runs as root, whom permission bits do not stop; otherwise
    // this user, with the program's folder made read-only.
    void runAsUser(const fs::path& program) {
        program_ = program;
        // The default place, below the home folder.
        configHome_.clear();
        if (::geteuid() == 0) {
            user_ = unusedUserId();
            const std::string id = std::to_string(user_);
            launcher_ = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
            // The user reaches into the test's folder and owns a home and runtime folder there.
            fs::permissions(root_, fs::perms(0755));
            for (const fs::path& own : {home_, root_ / "runtime"}) {
                ASSERT_EQ(::chown(own.c_str(), user_, user_), 0) << own;
            }
        } else {
            user_ = ::geteuid();
            fs::permissions(program.parent_path(), fs::perms(0555));
        }
    }

    fs::path userSettings() const { return home_ / ".config" / "vantrel" / "vantrel.ini"; }

    // A folder that passes for the game's installation.
    fs::path gameFolder() {
        const fs::path game = root_ / "UT2004";
        fs::create_directories(game / "System");
        writeText(game / "System" / "UT2004.exe", "");
        return game;
    }

    void clickAt(WindowId window, std::pair<int, int> place) {
        const auto area = desktop_->geometry(window);
        ASSERT_TRUE(area);
        desktop_->click(area->x + place.first, area->y + place.second, 1);
    }

    // Picks `folder` with the "..." button and the folder dialog, typing its path.
    void pickGameFolder(WindowId window, const fs::path& folder) {
        std::optional<WindowId> dialog;
        ASSERT_TRUE(eventually([&] {
            clickAt(window, kBrowseGameFolder);
            return eventually(
                [&] {
                    const auto found = desktop_->windowsTitled(kFolderDialogTitle);
                    if (found.size() == 1)
                        dialog = found.front();
                    return dialog.has_value();
                },
                5s);
        })) << "the folder dialog did not open";
        desktop_->focus(*dialog);
        desktop_->type(folder.string());
        desktop_->key(kKeyReturn);
        ASSERT_TRUE(awaitNoWindow(kFolderDialogTitle)) << "the dialog did not take the folder";
    }

    // A new user's first start: the first-run notice, then the game's folder and an
    // action picked in the options window, the window closed and Exit from the tray menu.
    void firstStart(const fs::path& game) {
        startTray();
        ChildProcess& vantrel = startVantrel();
        const auto notice = awaitWindow("First Run");
        ASSERT_TRUE(notice) << "no first-run notice";
        const auto window = awaitWindow("Vantrel");
        ASSERT_TRUE(window) << "the options window is not shown";
        desktop_->close(*notice);
        ASSERT_TRUE(awaitNoWindow("First Run"));

        ASSERT_NO_FATAL_FAILURE(pickGameFolder(*window, game));
        ASSERT_NO_FATAL_FAILURE(clickAt(*window, kConvertChoice));
        desktop_->close(*window);
        const auto icon = awaitTrayIcon();
        ASSERT_TRUE(icon)
            << "the window did not go to the tray: the folder or action was not taken";
        ASSERT_NO_FATAL_FAILURE(pickFromTrayMenu(*icon, 2));
        EXPECT_EQ(exitCode(vantrel.waitFor(kDeadline)), 0);
        EXPECT_TRUE(desktop_->windowsTitled("Vantrel").empty()) << "an error box is up";
    }

    // Guards: settings written beside a program the user cannot write ("Unable to write
    // to /usr/bin/vantrel.ini."), lost at every start, or kept where the user does not own them.
    void keepsSettingsPerUser() {
        const fs::path game = gameFolder();
        ASSERT_NO_FATAL_FAILURE(firstStart(game));

        // The defaults, but for what the first start set.
        vantrel::settings::Settings chosen;
        chosen.UtFolder = game.string();
        chosen.Action = vantrel::settings::ProcessingAction::Convert;
        chosen.FirstRun = false;
        const auto expected = vantrel::test::savedFresh(chosen);
        EXPECT_EQ(settingsKeys(userSettings()), expected);
        struct stat file {};
        ASSERT_EQ(::stat(userSettings().c_str(), &file), 0) << "no settings in the user's folder";
        EXPECT_EQ(file.st_uid, user_);
        EXPECT_FALSE(fs::exists(program_.parent_path() / "vantrel.ini"));

        // The next start reads them: no first-run notice, and the folder and action stay.
        ChildProcess& again = startVantrel();
        ASSERT_TRUE(awaitWindow("Vantrel")) << "the options window is not shown";
        EXPECT_TRUE(desktop_->windowsTitled("First Run").empty()) << "a first run again";
        again.signal(SIGTERM);
        EXPECT_EQ(exitCode(again.waitFor(kDeadline)), 0);
        EXPECT_EQ(settingsKeys(userSettings()), expected);
    }

    uid_t user_ = 0;
};

TEST_F(InstalledVantrel, UnpackedPackageKeepsTheSettingsInTheUsersFolder) {
    const fs::path tree = root_ / "installed";
    const CommandResult unpack =
        runCommand({"dpkg-deb", "--extract", kDebianPackage.string(), tree.string()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.output;
    ASSERT_NO_FATAL_FAILURE(runAsUser(tree / "usr" / program()));
    keepsSettingsPerUser();
}

CommandResult apt(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"apt-get", "-o", "DPkg::Lock::Timeout=600", "-y"});
    return runCommand(arguments, {{"DEBIAN_FRONTEND", "noninteractive"}}, 900s);
}

bool packageInstalled() {
    return runCommand({"dpkg-query", "--show", "--showformat=${db:Status-Status}", "vantrel"})
               .output == "installed\n";
}

// Removes the package at the end of the test, however the test ends.
struct Removal {
    ~Removal() {
        if (packageInstalled()) {
            apt({"purge", "vantrel"});
        }
    }
};

TEST_F(InstalledVantrel, AptInstallsThePackageAndPurgeRemovesItCleanly) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "installing a package takes root";
    }
    // One test run at a time installs and removes the package.
    const int lock =
        ::open("/tmp/.vantrel-package-install.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    if (packageInstalled()) {
        ::close(lock);
        GTEST_SKIP() << "a vantrel package is installed already; it is left alone";
    }

    {
        const Removal removal;
        const CommandResult install =
            apt({"install", "--no-install-recommends", kDebianPackage.string()});
        ASSERT_EQ(install.exitCode, 0) << install.output;
        for (const std::string& file : installedFiles()) {
            EXPECT_TRUE(fs::exists("/usr/" + file)) << file;
        }

        ASSERT_NO_FATAL_FAILURE(runAsUser("/usr/" + program()));
        keepsSettingsPerUser();

        const CommandResult purge = apt({"purge", "vantrel"});
        EXPECT_EQ(purge.exitCode, 0) << purge.output;
    }
    EXPECT_FALSE(packageInstalled());
    for (const std::string& file : installedFiles()) {
        EXPECT_FALSE(fs::exists("/usr/" + file)) << file << " is left after the purge";
    }
    ::close(lock);
}

} // namespace
