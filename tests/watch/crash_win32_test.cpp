// SPDX-License-Identifier: MIT
// Runs ended with TerminateProcess at the write steps of a target, in a process
// of their own (processing-run): no screenshot is lost, and the next run leaves
// exactly what an uninterrupted run leaves, with no temporary file. A run held
// in the middle of a write is a live writer, whose temporary file another run
// leaves alone.

#include "crash_layout.h"
#include "processing_run_stop.h"

#include "platform/file_system.h"
#include "support/win32_process.h"
#include "watch/processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantrel::watch::test {
namespace {

using namespace std::chrono_literals;
using settings::ProcessingAction;
using vantrel::test::folderContents;
using vantrel::test::modifiedTime;
using vantrel::test::siblingProgram;
using vantrel::test::Win32Process;

constexpr auto kPatience = 120s;

std::vector<std::wstring> runArguments(ProcessingAction action, const GameFolder& folder,
                                       const std::vector<std::wstring>& extra = {}) {
    const std::string name = actionName(action);
    std::vector<std::wstring> arguments{std::wstring(name.begin(), name.end()),
                                        folder.game.wstring(), folder.copyTo.wstring()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

std::wstring processingRun() {
    return siblingProgram(L"processing-run.exe");
}

// A run to its end, which must complete; the number of write steps it made.
long runToEnd(ProcessingAction action, const GameFolder& folder) {
    Win32Process run(processingRun(), runArguments(action, folder));
    EXPECT_EQ(run.readLine(kPatience), "ready");
    const std::optional<std::string> steps = run.readLine(kPatience);
    EXPECT_EQ(run.waitFor(kPatience), 0ul);
    if (!steps || !steps->starts_with("steps ")) {
        ADD_FAILURE() << "the run printed no step count";
        return 0;
    }
    return std::stol(steps->substr(6));
}

class KilledAtWriteStep : public testing::TestWithParam<ProcessingAction> {};

// Each step of the second target's write, with the first's and the third's
// going on beside it: a kill leaves every screenshot as its untouched source
// or its complete target, or both, and perhaps temporary files, which the
// next run removes.
TEST_P(KilledAtWriteStep, LosesNothingAndNextRunLeavesNoTemporary) {
    const ProcessingAction action = GetParam();
    const Layout reference;
    ASSERT_EQ(runToEnd(action, reference.folder),
              kStepsPerTarget * static_cast<long>(std::size(kShots)));
    const auto expected = reference.snapshot();

    for (long step = kStepsPerTarget + 1; step <= 2 * kStepsPerTarget; ++step) {
        SCOPED_TRACE("ended at write step " + std::to_string(step));
        const Layout trial;
        {
            Win32Process run(processingRun(),
                             runArguments(action, trial.folder, {L"kill", std::to_wstring(step)}));
            ASSERT_EQ(run.waitFor(kPatience), static_cast<unsigned long>(kEndedExitCode));
        }
        const fs::path targets = trial.targetFolder(action);
        const Contents shots = folderContents(trial.folder.shots);
        const Contents copyTo = folderContents(trial.folder.copyTo);
        const Contents& written = targets == trial.folder.shots ? shots : copyTo;
        const Contents& expectedWritten =
            targets == trial.folder.shots ? expected.first : expected.second;
        std::set<std::string> accounted;
        for (std::size_t i = 0; i < std::size(kShots); ++i) {
            const std::string source = kShots[i].name;
            const std::string target = targetName(action, source);
            SCOPED_TRACE(source);
            const bool hasSource = shots.contains(source);
            const bool hasTarget = written.contains(target);
            EXPECT_TRUE(hasSource || hasTarget) << "a screenshot is lost";
            if (hasSource) {
                const Bytes original = shotContent(i);
                EXPECT_EQ(shots.at(source), std::string(original.begin(), original.end()));
            }
            if (hasTarget) {
                EXPECT_EQ(written.at(target), expectedWritten.at(target));
                EXPECT_EQ(modifiedTime(targets / target), Layout::timeOf(i));
            }
            accounted.insert(source);
            accounted.insert(target);
        }
        for (const Contents* contents : {&shots, &copyTo}) {
            for (const auto& [name, content] : *contents) {
                EXPECT_TRUE(accounted.contains(name) || platform::isTemporaryName(name))
                    << "unexpected file " << name;
            }
        }
        runToEnd(action, trial.folder);
        const auto after = trial.snapshot();
        EXPECT_EQ(after, expected);
        EXPECT_EQ(temporariesIn(after.first) + temporariesIn(after.second), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, KilledAtWriteStep, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

// The second of two runs into one copy-to folder, starting while the first is
// held in the middle of a write, clears what a killed run left there but not
// the first run's live temporary file, and both complete.
TEST(LiveWriter, AnotherRunLeavesItsTemporaryFileAlone) {
    const TwoRunsIntoOneFolder folders;
    const GameFolder& first = folders.first;
    const GameFolder& second = folders.second;

    // Held once its first target's temporary file is written.
    Win32Process held(processingRun(),
                      runArguments(ProcessingAction::ConvertMove, first, {L"stop", L"2"}), {},
                      true);
    ASSERT_EQ(held.readLine(kPatience), "ready");
    ASSERT_EQ(held.readLine(kPatience), "held");
    // The next file's temporary file may be there too: files are flushed
    // two at a time.
    const std::vector<std::string> live = folders.liveTemporaries();
    ASSERT_FALSE(live.empty());

    {
        Win32Process other(processingRun(),
                           {L"ConvertMove", second.game.wstring(), first.copyTo.wstring()});
        ASSERT_EQ(other.waitFor(kPatience), 0ul);
    }
    folders.expectLiveKept(live);

    ASSERT_TRUE(held.writeLine("go"));
    ASSERT_EQ(held.readLine(kPatience), "steps 8");
    ASSERT_EQ(held.waitFor(kPatience), 0ul);
    folders.expectBothDone();
}

} // namespace
} // namespace vantrel::watch::test
