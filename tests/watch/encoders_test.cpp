// SPDX-License-Identifier: MIT
#include "encoders_fixture.h"

#include "image/bmp_builder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::watch::test {

Bytes largeScreenshot() {
    return image::test::noisyBmp(640, 480, 7);
}

namespace {

TEST_P(Encoders, LeaveWhatOneEncoderLeaves) {
    const GameFolder alone;
    const GameFolder together;
    const std::vector<std::string> order = layOut(alone);
    // Names are decided in list order, so both folders must list alike.
    ASSERT_EQ(layOut(together), order);

    RunOptions one;
    one.encoders = 1;
    const Outcome expected = run(alone, one);
    const Outcome outcome = run(together, encoders().options);

    EXPECT_EQ(outcome.completed, expected.completed);
    EXPECT_EQ(outcome.calls, expected.calls);
    EXPECT_EQ(outcome.compressionReads, expected.compressionReads);
    EXPECT_FALSE(outcome.calledFromOtherThread);
    EXPECT_FALSE(expected.calledFromOtherThread);
    EXPECT_EQ(outcome.shots, expected.shots);
    EXPECT_EQ(outcome.copyTo, expected.copyTo);
    EXPECT_EQ(outcome.times, expected.times);

    // And what both left is what a run must leave.
    const bool stops = encoders().failing == Failing::Target;
    EXPECT_EQ(expected.completed, !stops);
    EXPECT_EQ(expected.compressionReads, 1);
    const Contents& written =
        action() == ProcessingAction::Convert ? expected.shots : expected.copyTo;
    const std::size_t failing =
        encoders().failing == Failing::Nothing ? order.size() : failingIndex(order);
    std::set<std::string> targets;
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(order[i]);
        const bool left = i == failing || (stops && i > failing);
        EXPECT_EQ(expected.shots.contains(order[i]), left);
        if (left) {
            continue;
        }
        std::string target = jpegName(order[i]);
        if (targets.contains(target) || target == "Shot00007.jpg") {
            target = target.substr(0, target.size() - 4) + " (2).jpg";
        }
        EXPECT_TRUE(written.contains(target)) << target;
        targets.insert(target);
    }
    targets.insert({"Shot00007.jpg", "Shot00008.jpg"});
    std::size_t jpegs = 0;
    for (const auto& [name, content] : written) {
        if (name.ends_with(".jpg")) {
            ++jpegs;
        }
    }
    EXPECT_EQ(jpegs, targets.size()) << "a file after the failing one was written";
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Encoders,
    testing::Combine(
        testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove),
        testing::Values(
            // More threads than the machines that run the tests have cores, so
            // that files overlap whatever the machine.
            EncodersCase{
                "FourEncodersUnreadableMidway", {4, kDefaultMemoryBudget}, Failing::Source},
            EncodersCase{"FourEncodersWholeFolder", {4, kDefaultMemoryBudget}},
            EncodersCase{"OnePerCoreUnreadableMidway", {0, kDefaultMemoryBudget}, Failing::Source},
            // Each picture alone outgrows the memory encoders may hold, so
            // every file waits until the writer needs it, and none forever.
            EncodersCase{"BudgetBelowOnePictureUnreadableMidway", {4, 1}, Failing::Source},
            EncodersCase{"BudgetForAboutOneEncoder", {4, 200'000}},
            // The writing thread writes each file itself.
            EncodersCase{"NoFlushingThreadsUnreadableMidway",
                         {4, kDefaultMemoryBudget, false},
                         Failing::Source},
            EncodersCase{"OneEncoderNoFlushingThreads", {1, kDefaultMemoryBudget, false}})),
    [](const auto& row) {
        return actionName(std::get<0>(row.param)) + std::get<1>(row.param).name;
    });

} // namespace
} // namespace vantrel::watch::test
