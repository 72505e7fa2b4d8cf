// SPDX-License-Identifier: MIT
// Runs ended with SIGKILL at every step of their file writes, and at moments
// spread over a run, in a process of their own (processing-run): no screenshot
// is lost, and the next run leaves exactly what an uninterrupted run leaves,
// with no temporary file. A run that only stopped is a live writer, whose
// temporary file another run leaves alone.

#include "crash_layout.h"

#include "platform/file_system.h"
#include "support/child_process.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::watch::test {
namespace {

using namespace std::chrono_literals;
using settings::ProcessingAction;
using vantrel::test::ChildOptions;
using vantrel::test::ChildProcess;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;

constexpr auto kPatience = 60s;
// Kills from outside per action, spread over the length of a run.
constexpr int kTimedKills = 30;

std::vector<std::string> runArguments(ProcessingAction action, const GameFolder& folder,
                                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments{VANTREL_PROCESSING_RUN, actionName(action),
                                       folder.game.string(), folder.copyTo.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

ChildOptions withOutput() {
    ChildOptions options;
    options.pipeStdout = true;
    return options;
}

struct CleanRun {
    long steps = 0;
    std::chrono::steady_clock::duration length{};
};

// A run to its end, which must complete.
CleanRun runToEnd(ProcessingAction action, const GameFolder& folder) {
    ChildProcess run(runArguments(action, folder), withOutput());
    CleanRun result;
    EXPECT_EQ(run.readLine(kPatience), "ready");
    const auto start = std::chrono::steady_clock::now();
    const std::optional<std::string> steps = run.readLine(kPatience);
    result.length = std::chrono::steady_clock::now() - start;
    if (steps && steps->starts_with("steps ")) {
        result.steps = std::stol(steps->substr(6));
    } else {
        ADD_FAILURE() << "the run printed no step count";
    }
    const std::optional<int> status = run.waitFor(kPatience);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    return result;
}

struct Figures {
    int trials = 0;
    int endedByKill = 0;
    int trialsLeavingTemporaries = 0;
    int temporariesLeft = 0;
    int screenshotsLost = 0;
    int leftoversAfterNextRun = 0;
};

class CrashRecovery : public testing::TestWithParam<ProcessingAction> {
protected:
    // After a kill: every screenshot is its untouched source or a complete
    // target with the source's time, or both; anything else must be a
    // temporary file. The next run then makes what an uninterrupted run makes.
    void checkTrial(const Layout& trial, int status) {
        const ProcessingAction action = GetParam();
        ++figures_.trials;
        figures_.endedByKill += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
        const fs::path targets = trial.targetFolder(action);
        const Contents shots = folderContents(trial.folder.shots);
        const Contents copyTo = folderContents(trial.folder.copyTo);
        const Contents& written = targets == trial.folder.shots ? shots : copyTo;
        const Contents& expectedWritten =
            targets == trial.folder.shots ? expected_.first : expected_.second;
        std::set<std::string> accountedShots;
        std::set<std::string> accountedCopyTo;
        for (std::size_t i = 0; i < std::size(kShots); ++i) {
            const std::string source = kShots[i].name;
            const std::string target = targetName(action, source);
            SCOPED_TRACE(source);
            const bool hasSource = shots.contains(source);
            const bool hasTarget = written.contains(target);
            if (hasSource) {
                const Bytes original = shotContent(i);
                EXPECT_EQ(shots.at(source), std::string(original.begin(), original.end()));
            }
            if (hasTarget) {
                EXPECT_EQ(written.at(target), expectedWritten.at(target));
                EXPECT_EQ(modifiedTime(targets / target), Layout::timeOf(i));
            }
            figures_.screenshotsLost += hasSource || hasTarget ? 0 : 1;
            accountedShots.insert(source);
            (targets == trial.folder.shots ? accountedShots : accountedCopyTo).insert(target);
        }
        int temporaries = 0;
        for (const auto& [contents, accounted] :
             {std::pair{&shots, &accountedShots}, std::pair{&copyTo, &accountedCopyTo}}) {
            for (const auto& [name, content] : *contents) {
                if (platform::isTemporaryName(name)) {
                    ++temporaries;
                } else {
                    EXPECT_TRUE(accounted->contains(name)) << "unexpected file " << name;
                }
            }
        }
        figures_.temporariesLeft += temporaries;
        figures_.trialsLeavingTemporaries += temporaries > 0 ? 1 : 0;

        runToEnd(action, trial.folder);
        const auto after = trial.snapshot();
        EXPECT_EQ(after, expected_);
        figures_.leftoversAfterNextRun += temporariesIn(after.first) + temporariesIn(after.second);
        for (std::size_t i = 0; i < std::size(kShots); ++i) {
            EXPECT_EQ(modifiedTime(targets / targetName(action, kShots[i].name)),
                      Layout::timeOf(i));
        }
    }

    void report() {
        const std::string text =
            actionName(GetParam()) + ": " + std::to_string(figures_.trials) + " trials (" +
            std::to_string(figures_.endedByKill) + " ended by the SIGKILL), " +
            std::to_string(figures_.screenshotsLost) + " screenshots lost, " +
            std::to_string(figures_.trialsLeavingTemporaries) + " kills left " +
            std::to_string(figures_.temporariesLeft) + " temporary files, " +
            std::to_string(figures_.leftoversAfterNextRun) + " left after the next run";
        std::cout << "[ figures  ] " << text << "\n";
        RecordProperty("figures", text);
        EXPECT_EQ(figures_.screenshotsLost, 0);
        EXPECT_EQ(figures_.leftoversAfterNextRun, 0);
    }

    std::pair<Contents, Contents> expected_;
    Figures figures_;
};

TEST_P(CrashRecovery, KilledRunLosesNothingAndNextRunLeavesNoTemporary) {
    const ProcessingAction action = GetParam();
    // What every trial must come to.
    const Layout reference;
    const CleanRun clean = runToEnd(action, reference.folder);
    ASSERT_EQ(clean.steps, kStepsPerTarget * static_cast<long>(std::size(kShots)));
    expected_ = reference.snapshot();

    // At every write step, from inside ...
    for (long step = 1; step <= clean.steps; ++step) {
        SCOPED_TRACE("killed at write step " + std::to_string(step));
        const Layout trial;
        ChildProcess run(runArguments(action, trial.folder, {"kill", std::to_string(step)}));
        const std::optional<int> status = run.waitFor(kPatience);
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
        checkTrial(trial, *status);
    }
    // ... and from outside, at moments spread over a run; a kill that comes
    // too late finds the run completed, which the checks hold for too.
    for (int i = 0; i < kTimedKills; ++i) {
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(kTimedKills) +
                     " of a run");
        const Layout trial;
        ChildProcess run(runArguments(action, trial.folder), withOutput());
        ASSERT_EQ(run.readLine(kPatience), "ready");
        std::this_thread::sleep_for(clean.length * i / kTimedKills);
        run.signal(SIGKILL);
        const std::optional<int> status = run.waitFor(kPatience);
        ASSERT_TRUE(status);
        checkTrial(trial, *status);
    }
    report();
}

INSTANTIATE_TEST_SUITE_P(Actions, CrashRecovery, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

// The second of two runs into one copy-to folder, starting while the first is
// held in the middle of a write, clears what a killed run left there but not
// the first run's live temporary file, and both complete.
TEST(LiveWriter, AnotherRunLeavesItsTemporaryFileAlone) {
    const TwoRunsIntoOneFolder folders;
    const GameFolder& first = folders.first;
    const GameFolder& second = folders.second;

    // Held once its first target's temporary file is written.
    ChildProcess held(runArguments(ProcessingAction::ConvertMove, first, {"stop", "2"}));
    ASSERT_TRUE(held.waitUntilStopped(kPatience));
    // The next file's temporary file may be there too: files are flushed
    // two at a time.
    const std::vector<std::string> live = folders.liveTemporaries();
    ASSERT_FALSE(live.empty());

    ChildProcess other(
        {VANTREL_PROCESSING_RUN, "ConvertMove", second.game.string(), first.copyTo.string()});
    const std::optional<int> otherStatus = other.waitFor(kPatience);
    ASSERT_TRUE(otherStatus && WIFEXITED(*otherStatus) && WEXITSTATUS(*otherStatus) == 0);
    folders.expectLiveKept(live);

    held.signal(SIGCONT);
    const std::optional<int> heldStatus = held.waitFor(kPatience);
    ASSERT_TRUE(heldStatus && WIFEXITED(*heldStatus) && WEXITSTATUS(*heldStatus) == 0);
    folders.expectBothDone();
}

} // namespace
} // namespace vantrel::watch::test
