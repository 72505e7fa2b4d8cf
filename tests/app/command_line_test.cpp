// SPDX-License-Identifier: MIT
// The command line: --help and --version answer without a display or a second instance;
// an unknown option gets the usage and exit status 2; everything else starts as before.

#include "app/command_line.h"
#include "platform/instance_guard.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vantrel::app::answerCommandLine;

// Only the first line of the usage text. The cases and the program runs below compare just the
// start of their output with it, so the lines that follow may change without breaking them.
constexpr char kUsageStart[] = "Usage: vantrel [--help] [--version] [Qt options]\n";

// One row of the parameterized test: the words after the program's name, the status
// answerCommandLine must return, and the text stdout and stderr must begin with.
struct LineCase {
    const char* name;
    std::vector<const char*> arguments; // after the program's name
    // std::nullopt means answerCommandLine gives no answer and the program goes on to start as
    // usual.
    std::optional<int> status;
    // What stdout and stderr begin with.
    std::string out;
    std::string err;
};

// gtest finds this overload by argument-dependent lookup and uses it to print a failing row by its
// name rather than by its bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class CommandLine : public testing::TestWithParam<LineCase> {};

// Rebuilds argv as main receives it, with the program's name first, then checks the status and
// both streams.
TEST_P(CommandLine, AnswersOrLeavesTheStartAlone) {
    const LineCase& c = GetParam();
    std::vector<const char*> argv = {"vantrel"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(answerCommandLine(static_cast<int>(argv.size()), argv.data(), out, err), c.status);
    // The output is cut to the length of the expected text, so this is a prefix match. Output
    // shorter than that comes back whole from substr and fails the comparison.
    EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
    EXPECT_EQ(err.str().substr(0, c.err.size()), c.err);
    // An empty expected prefix matches any output, so an empty expectation is checked here as
    // wholly empty output instead.
    if (c.out.empty()) {
        EXPECT_EQ(out.str(), "");
    }
    if (c.err.empty()) {
        EXPECT_EQ(err.str(), "");
    }
}

// VANTREL_VERSION is joined to the literals around it by string-literal concatenation. The
// --version answer must equal this line exactly.
const std::string kVersionLine = "Vantrel " VANTREL_VERSION "\n";

// The last lambda turns each row's name into its test name, so every name must be unique and a
// valid gtest identifier.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLine,
    testing::Values(
        LineCase{"NothingStarts", {}, std::nullopt, "", ""},
        LineCase{"Help", {"--help"}, 0, kUsageStart, ""},
        LineCase{"Version", {"--version"}, 0, kVersionLine, ""},
        LineCase{"FirstOfTheTwoWins", {"--version", "--help"}, 0, kVersionLine, ""},
        LineCase{"AfterQtsOptions", {"-platform", "offscreen", "--version"}, 0, kVersionLine, ""},
        LineCase{"UnknownOption", {"--bogus"}, 2, "", "vantrel: unknown option --bogus\nUsage:"},
        LineCase{"UnknownShortOption", {"-x"}, 2, "", "vantrel: unknown option -x\nUsage:"},
        LineCase{"UnknownBeforeHelp", {"--bogus", "--help"}, 2, "", "vantrel: unknown option"},
        LineCase{"QtsOptionsStart",
                 {"-platform", "xcb", "-display", ":1", "--style=fusion"},
                 std::nullopt,
                 "",
                 ""},
        LineCase{"QtsFlagsStart", {"-reverse", "-nograb", "-sync"}, std::nullopt, "", ""},
        // "-style" takes the next word, whatever it looks like.
        LineCase{"ValueOfAQtOptionIsNoOption", {"-style", "--help"}, std::nullopt, "", ""},
        LineCase{"WordsThatAreNoOptionsStart", {"screenshots"}, std::nullopt, "", ""},
        LineCase{"AfterTheEndOfOptions", {"--", "--help"}, std::nullopt, "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// status stays -1 unless the child exits normally within the wait.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The real program, as a shell without a display starts it.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    // stderr goes to a file in this folder while stdout comes through a pipe, so each stream can
    // be read in full and on its own.
    vantrel::test::TempDir folder;
    const std::string errFile = (folder.path() / "stderr").string();
    // env -u drops every display variable and QT_QPA_PLATFORM, so any path that needed a display
    // would fail. sh then execs the program, with $0 being VANTREL_PROGRAM and $@ the arguments,
    // and its stderr sent to the file named in VANTREL_TEST_ERR.
    std::vector<std::string> argv = {"env",
                                     "-u",
                                     "DISPLAY",
                                     "-u",
                                     "WAYLAND_DISPLAY",
                                     "-u",
                                     "QT_QPA_PLATFORM",
                                     "/bin/sh",
                                     "-c",
                                     "exec \"$0\" \"$@\" 2>\"$VANTREL_TEST_ERR\"",
                                     VANTREL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    vantrel::test::ChildOptions options;
    options.pipeStdout = true;
    options.environment = environment;
    // The error file's path reaches the shell through the environment, so the fixed command string
    // needs no quoting of it.
    options.environment.emplace_back("VANTREL_TEST_ERR", errFile);
    vantrel::test::ChildProcess program(argv, options);
    ProgramRun run;
    // Collects stdout until readLine gives nothing more, waiting up to 30 seconds each time. Every
    // line read gets a newline appended.
    while (const auto line = program.readLine(std::chrono::seconds(30))) {
        run.out += *line + '\n';
    }
    const auto status = program.waitFor(std::chrono::seconds(30));
    // A signal or a timed-out wait leaves status at -1.
    if (status && WIFEXITED(*status)) {
        run.status = WEXITSTATUS(*status);
    }
    // Read only after the wait, so the file holds everything the program wrote to stderr.
    run.err = vantrel::test::readText(errFile);
    return run;
}

TEST(Program, HelpAndVersionNeedNoDisplay) {
    const ProgramRun help = runProgram({"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.substr(0, std::string(kUsageStart).size()), kUsageStart);
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const ProgramRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, kVersionLine);
    EXPECT_EQ(version.err, "");
}

TEST(Program, UnknownOptionGetsTheUsageAndStatusTwo) {
    const ProgramRun run = runProgram({"--frobnicate"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // The 33 characters reach into the option's name ("--frobnic"), so the message must name the
    // rejected option.
    EXPECT_EQ(run.err.substr(0, 33), "vantrel: unknown option --frobnic");
    EXPECT_NE(run.err.find(kUsageStart), std::string::npos);
}

// Beside a running Vantrel, which holds the guard, they answer all the same and say
// nothing of another instance.
TEST(Program, VersionAnswersBesideARunningInstance) {
    // A private runtime folder, set both in this process and for the child, so both see the same
    // guard and a real running instance cannot interfere.
    vantrel::test::TempDir runtime;
    vantrel::test::ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    // This process holds the guard for the rest of the test, so the child starts as a second
    // instance.
    ASSERT_EQ(vantrel::platform::takeInstanceGuard(vantrel::platform::kInstanceGuardName),
              vantrel::platform::GuardResult::Owned);
    const ProgramRun run =
        runProgram({"--version"}, {{"XDG_RUNTIME_DIR", runtime.path().string()}});
    // Even as a second instance it must exit with 0 and print only the version line.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kVersionLine);
}

} // namespace
