// fake-ut2004's command line: its help, what it refuses, and a run that lays
// out the folder it is given.

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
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
                    CommandLine{"UnknownFormat", {"game", "--format", "gif"}}),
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

} // namespace
