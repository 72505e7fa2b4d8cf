// SPDX-License-Identifier: MIT
// The game's processes as Linux runs them: the native builds by their own
// executable, the Windows game under Wine or Proton by the path its command
// line gives, each against real processes started here.

#include "platform/game_process.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vantrel::test::ChildOptions;
using vantrel::test::ChildProcess;

// "/a/b" as Wine's Z: drive names it: "Z:\a\b".
std::string onDriveZ(const fs::path& path) {
    std::string text = "Z:" + path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

// The command line of a running process, its parts joined by spaces.
std::string commandLine(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}

// Waits until the process runs `program`, once it has been started.
void waitForProgram(pid_t pid, const fs::path& program) {
    const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::error_code error;
    while (!fs::equivalent(exe, program, error) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(fs::equivalent(exe, program, error));
}

// A game folder of each build, and one more of the Windows game elsewhere.
class GameProcesses : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(game / "System");
        std::ofstream(game / "System" / "UT2004.exe") << "MZ";
        // Any program does as the native game; only where it lies counts.
        fs::copy_file("/bin/sleep", game / "System" / "UT2004");
        fs::create_directories(other / "System");
        std::ofstream(other / "System" / "UT2004.exe") << "MZ";
        fs::copy_file("/bin/sleep", other / "System" / "UT2004");
    }

    std::vector<std::string> executables() const {
        return {(game / "System" / "UT2004.exe").string(), (game / "System" / "UT2004").string()};
    }

    // Starts `program` with `argv0` as the first part of its command line, in
    // `folder`, and waits until the command line shows it.
    std::unique_ptr<ChildProcess> startAs(const std::string& argv0, const fs::path& folder,
                                          const ChildOptions& options = {}) {
        auto child = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/bin/bash", "-c", "cd \"$1\" && exec -a \"$0\" sleep 60",
                                     argv0, folder.string()},
            options);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (commandLine(child->pid()).rfind(argv0 + " 60", 0) != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(commandLine(child->pid()).rfind(argv0 + " 60", 0), 0u);
        return child;
    }

    vantrel::test::TempDir temp;
    fs::path game = temp.path() / "UT2004";
    fs::path other = temp.path() / "Elsewhere";
    GameProcessFinder finder;
};

TEST_F(GameProcesses, NativeGameIsFoundByItsExecutableOnlyWhileItRuns) {
    EXPECT_TRUE(GameProcessFinder::worksHere());
    EXPECT_FALSE(finder.gameProcessRuns(executables()));
    {
        // The same program, but from another folder.
        ChildProcess elsewhere({(other / "System" / "UT2004").string(), "60"});
        waitForProgram(elsewhere.pid(), other / "System" / "UT2004");
        EXPECT_FALSE(finder.gameProcessRuns(executables()));
        ChildProcess native({(game / "System" / "UT2004").string(), "60"});
        waitForProgram(native.pid(), game / "System" / "UT2004");
        EXPECT_TRUE(finder.gameProcessRuns(executables()));
    }
    EXPECT_FALSE(finder.gameProcessRuns(executables()));
}

struct CommandLineCase {
    const char* name;
    // The first part of the command line, given the game's folder; and the
    // working folder, given the same.
    std::string (*argv0)(const fs::path& game);
    fs::path (*folder)(const fs::path& game);
    bool found;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsGameCommandLine : public GameProcesses,
                               public testing::WithParamInterface<CommandLineCase> {};

TEST_P(WindowsGameCommandLine, NamesTheGameOfTheFolderOrNot) {
    const CommandLineCase& c = GetParam();
    const auto child = startAs(c.argv0(game), c.folder(game));
    EXPECT_EQ(finder.gameProcessRuns(executables()), c.found) << commandLine(child->pid());
}

fs::path anywhere(const fs::path& game) {
    return game.parent_path();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsGameCommandLine,
    testing::Values(
        CommandLineCase{
            "DriveZ", [](const fs::path& game) { return onDriveZ(game / "System" / "UT2004.exe"); },
            anywhere, true},
        CommandLineCase{
            "DriveZOtherLetterCase",
            [](const fs::path& game) { return onDriveZ(game) + "\\SYSTEM\\ut2004.EXE"; }, anywhere,
            true},
        CommandLineCase{
            "LinuxPath",
            [](const fs::path& game) { return (game / "System" / "UT2004.exe").string(); },
            anywhere, true},
        CommandLineCase{"RelativeToTheWorkingFolder",
                        [](const fs::path&) { return std::string("UT2004.exe"); },
                        [](const fs::path& game) { return game / "System"; }, true},
        CommandLineCase{"GameOfAnotherFolder",
                        [](const fs::path& game) {
                            return onDriveZ(game.parent_path() / "Elsewhere" / "System" /
                                            "UT2004.exe");
                        },
                        anywhere, false},
        CommandLineCase{"OtherProgramOfTheFolder",
                        [](const fs::path& game) { return onDriveZ(game / "System" / "UCC.exe"); },
                        anywhere, false}),
    [](const auto& row) { return std::string(row.param.name); });

// The game on a drive of its own Wine prefix ("C:"), found through the
// prefix's drive links.
TEST_F(GameProcesses, PrefixDriveIsFollowed) {
    const fs::path prefix = temp.path() / "prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directory_symlink(temp.path(), prefix / "dosdevices" / "c:");
    ChildOptions options;
    options.environment = {{"WINEPREFIX", prefix.string()}};

    const auto child = startAs("C:\\UT2004\\System\\UT2004.exe", temp.path(), options);
    EXPECT_TRUE(finder.gameProcessRuns(executables()));

    // Another prefix, whose C: is elsewhere, runs another game.
    ChildOptions otherPrefix;
    otherPrefix.environment = {{"WINEPREFIX", (temp.path() / "other-prefix").string()}};
    const auto otherChild = startAs("C:\\UT2004\\System\\UT2004.exe", temp.path(), otherPrefix);
    child->stop();
    EXPECT_FALSE(finder.gameProcessRuns(executables()));
}

// Nothing to look for: no scan at all, and nothing found.
TEST_F(GameProcesses, NoExecutablesFindNothing) {
    const auto child = startAs(onDriveZ(game / "System" / "UT2004.exe"), temp.path());
    EXPECT_FALSE(finder.gameProcessRuns({}));
    EXPECT_FALSE(finder.gameProcessRuns({(temp.path() / "gone").string()}));
    EXPECT_TRUE(finder.gameProcessRuns(executables()));
}

} // namespace
} // namespace vantrel::platform
