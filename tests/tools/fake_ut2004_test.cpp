// SPDX-License-Identifier: MIT
// fake-ut2004's command line: its help, what it refuses, a run that lays out
// the folder it is given, and the game's process and files as each kind of
// install has them.

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::test::ChildOptions;
using vantrel::test::ChildProcess;
using vantrel::test::TempDir;

constexpr std::chrono::seconds kDeadline{20};

// Runs the program in `folder` (so that relative names land there) and
// collects its standard output and exit status.
struct Outcome {
    std::vector<std::string> output;
    std::optional<int> status;
};

// The test's working folder, changed for as long as it lives.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingFolder() {
        std::error_code ignored;
        fs::current_path(before_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path before_;
};

Outcome run(const fs::path& folder, const std::vector<std::string>& args,
            ChildOptions options = {}) {
    std::vector<std::string> argv{FAKE_UT2004};
    argv.insert(argv.end(), args.begin(), args.end());
    options.pipeStdout = true;
    const auto child = [&] {
        const WorkingFolder inside(folder);
        return std::make_unique<ChildProcess>(argv, options);
    }();
    Outcome outcome;
    while (auto line = child->readLine(kDeadline)) {
        outcome.output.push_back(*line);
    }
    outcome.status = child->waitFor(kDeadline);
    return outcome;
}

bool exitedWith(const Outcome& outcome, int code) {
    return outcome.status && WIFEXITED(*outcome.status) && WEXITSTATUS(*outcome.status) == code;
}

struct CommandLine {
    std::string name;
    std::vector<std::string> args;
};

void PrintTo(const CommandLine& c, std::ostream* os) {
    *os << c.name;
}

std::string nameOf(const testing::TestParamInfo<CommandLine>& info) {
    return info.param.name;
}

class FakeUt2004Help : public testing::TestWithParam<CommandLine> {};

// Help used to be taken for a folder name: a 12 MB game folder called "--help".
TEST_P(FakeUt2004Help, PrintsUsageAndLaysOutNothing) {
    TempDir work;
    const Outcome outcome = run(work.path(), GetParam().args);
    EXPECT_TRUE(exitedWith(outcome, 0));
    ASSERT_FALSE(outcome.output.empty());
    EXPECT_EQ(outcome.output.front().rfind("usage: fake-ut2004 FOLDER", 0), 0U);
    EXPECT_TRUE(fs::is_empty(work.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Options, FakeUt2004Help,
    testing::Values(CommandLine{"LongOption", {"--help"}}, CommandLine{"ShortOption", {"-h"}},
                    CommandLine{"AfterAFolder", {"game", "--shots", "3", "--help"}}),
    nameOf);

class FakeUt2004Refuses : public testing::TestWithParam<CommandLine> {};

TEST_P(FakeUt2004Refuses, WithUsageOnErrorAndNothingLaidOut) {
    TempDir work;
    const Outcome outcome = run(work.path(), GetParam().args);
    EXPECT_TRUE(exitedWith(outcome, 2));
    EXPECT_TRUE(outcome.output.empty()) << "the usage goes to standard error";
    EXPECT_TRUE(fs::is_empty(work.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Options, FakeUt2004Refuses,
    testing::Values(CommandLine{"NoFolder", {}}, CommandLine{"UnknownOption", {"--bogus"}},
                    CommandLine{"UnknownOptionAfterFolder", {"game", "--bogus"}},
                    CommandLine{"FolderNamedLikeAnOption", {"-game"}},
                    CommandLine{"TwoFolders", {"game", "other"}},
                    CommandLine{"MissingValue", {"game", "--shots"}},
                    CommandLine{"CountNotANumber", {"game", "--shots", "five"}},
                    CommandLine{"NumberWithTextAfterIt", {"game", "--seconds", "3s"}},
                    CommandLine{"NegativeCount", {"game", "--shots", "-1"}},
                    CommandLine{"SizeWithoutHeight", {"game", "--size", "640"}},
                    CommandLine{"SizeTooLarge", {"game", "--size", "9000x100"}},
                    CommandLine{"UnknownFormat", {"game", "--format", "gif"}},
                    CommandLine{"UnknownBmpLayout", {"game", "--bmp", "os2"}}),
    nameOf);

// Options before the folder, on a real X server: the folder is laid out with
// the screenshots asked for, and the window closes after its time.
TEST(FakeUt2004, OptionsBeforeTheFolderLayItOut) {
    vantrel::test::XvfbServer x;
    TempDir work;
    ChildOptions options;
    options.environment = {{"DISPLAY", x.display()}};
    const Outcome outcome = run(
        work.path(),
        {"--shots", "2", "--size", "16x8", "--format", "png", "--seconds", "1", "game"}, options);
    EXPECT_TRUE(exitedWith(outcome, 0));
    EXPECT_EQ(outcome.output, (std::vector<std::string>{"ready", "closed"}));
    EXPECT_TRUE(fs::is_regular_file(work.path() / "game" / "System" / "UT2004.exe"));
    const fs::path shots = work.path() / "game" / "ScreenShots";
    EXPECT_TRUE(fs::is_regular_file(shots / "Shot00001.png"));
    EXPECT_TRUE(fs::is_regular_file(shots / "Shot00002.png"));
    EXPECT_FALSE(fs::exists(shots / "Shot00003.png"));
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program once it plays the game: what its process runs and what its
// command line says, read while it runs without a window.
struct Playing {
    fs::path executable;
    std::string argv0;
};

Playing whilePlaying(const fs::path& work, const std::vector<std::string>& args,
                     ChildOptions options) {
    std::vector<std::string> argv{FAKE_UT2004};
    argv.insert(argv.end(), args.begin(), args.end());
    options.pipeStdout = true;
    const auto child = [&] {
        const WorkingFolder inside(work);
        return std::make_unique<ChildProcess>(argv, options);
    }();
    EXPECT_EQ(child->readLine(kDeadline), "ready");
    Playing playing;
    std::error_code error;
    const std::string proc = "/proc/" + std::to_string(child->pid());
    playing.executable = fs::read_symlink(proc + "/exe", error);
    const std::string commandLine = fileText(proc + "/cmdline");
    playing.argv0 = commandLine.substr(0, commandLine.find('\0'));
    EXPECT_EQ(child->readLine(kDeadline), "closed");
    const std::optional<int> status = child->waitFor(kDeadline);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return playing;
}

// The native game of the 2026 installer: its executable in the folder runs,
// and the screenshots go to the player's own folder.
TEST(FakeUt2004, NativeGameRunsItsExecutableAndSavesInThePlayersFolder) {
    TempDir work;
    ChildOptions options;
    options.environment = {{"HOME", (work.path() / "home").string()}};
    const Playing playing = whilePlaying(
        work.path(), {"game", "--native", "--no-window", "--seconds", "1", "--shots", "2"},
        options);

    const fs::path executable = work.path() / "game" / "System" / "UT2004";
    EXPECT_TRUE(fs::equivalent(playing.executable, executable));
    EXPECT_EQ(playing.argv0, executable.string());
    EXPECT_FALSE(fs::exists(work.path() / "game" / "System" / "UT2004.exe"));
    EXPECT_FALSE(fs::exists(work.path() / "game" / "ScreenShots"));
    const fs::path shots = work.path() / "home" / ".ut2004" / "ScreenShots";
    EXPECT_TRUE(fs::is_regular_file(shots / "Shot00001.bmp"));
    EXPECT_TRUE(fs::is_regular_file(shots / "Shot00002.bmp"));
}

// The Windows game on Linux, as Wine runs it: the command line names the
// game's executable by its Z: path.
TEST(FakeUt2004, WindowsGameIsNamedAsWineNamesIt) {
    TempDir work;
    const Playing playing =
        whilePlaying(work.path(), {"game", "--no-window", "--seconds", "1", "--shots", "0"}, {});
    std::string expected = "Z:" + (work.path() / "game" / "System" / "UT2004.exe").string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(playing.argv0, expected);
    EXPECT_TRUE(fs::is_regular_file(work.path() / "game" / "System" / "UT2004.exe"));
}

struct BmpCase {
    const char* name;
    int width;
    std::vector<std::string> layout;
    std::uintmax_t rowBytes;
};

void PrintTo(const BmpCase& c, std::ostream* os) {
    *os << c.name;
}

class FakeUt2004Bmp : public testing::TestWithParam<BmpCase> {};

// Rows as the engine writes them unless asked otherwise; the same where both
// layouts agree.
TEST_P(FakeUt2004Bmp, RowsAreLaidOutAsAsked) {
    const BmpCase& c = GetParam();
    TempDir work;
    std::vector<std::string> args{
        "game",    "--no-window", "--seconds", "1",
        "--shots", "1",           "--size",    std::to_string(c.width) + "x5"};
    args.insert(args.end(), c.layout.begin(), c.layout.end());
    whilePlaying(work.path(), args, {});
    EXPECT_EQ(fs::file_size(work.path() / "game" / "ScreenShots" / "Shot00001.bmp"),
              54 + 5 * c.rowBytes);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FakeUt2004Bmp,
                         testing::Values(BmpCase{"EngineByDefault", 1366, {}, 1366 * 3},
                                         BmpCase{"Engine", 5, {"--bmp", "engine"}, 15},
                                         BmpCase{"Textbook", 5, {"--bmp", "textbook"}, 16},
                                         BmpCase{"BothAlikeAtWidth1920", 1920, {}, 1920 * 3}),
                         [](const auto& row) { return std::string(row.param.name); });

// Every call takes new pictures: the same shot of another call, or of the
// other format, is another picture.
TEST(FakeUt2004, EveryScreenshotIsANewPicture) {
    TempDir work;
    for (const char* game : {"first", "second"}) {
        whilePlaying(work.path(),
                     {game, "--no-window", "--seconds", "1", "--shots", "1", "--size", "64x48"},
                     {});
    }
    whilePlaying(work.path(),
                 {"first", "--no-window", "--seconds", "1", "--shots", "1", "--size", "64x48",
                  "--bmp", "textbook"},
                 {});
    const fs::path first = work.path() / "first" / "ScreenShots";
    const std::string one = fileText(first / "Shot00001.bmp");
    EXPECT_NE(one, fileText(work.path() / "second" / "ScreenShots" / "Shot00001.bmp"));
    // 64 pixels make padded and unpadded rows alike.
    EXPECT_EQ(one.size(), fileText(first / "Shot00002.bmp").size());
    EXPECT_NE(one, fileText(first / "Shot00002.bmp"));
}

} // namespace
