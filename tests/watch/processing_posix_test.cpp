// SPDX-License-Identifier: MIT
#include "encoders_fixture.h"
#include "processing_fixture.h"

#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Processing where a write stops part way, as on a full disk (a lowered file
// size limit), a FIFO among the screenshots, and copy-to folders reached
// through a symbolic link.
namespace vantrel::watch::test {
namespace {

using vantrel::test::FileSizeLimit;

TEST_P(EachAction, WriteFailingMidwayLeavesNoPartialFile) {
    const ProcessingAction action = GetParam();
    const Bytes bmp = addScreenshot("shot.bmp", 512, 512, 1);
    constexpr rlim_t kLimit = 4096;
    ASSERT_GT(expectedTarget(action, bmp).size(), kLimit);

    bool completed = true;
    {
        FileSizeLimit limit(kLimit);
        completed = ProcessScreenshots(action, host).completed();
    }

    EXPECT_FALSE(completed);
    EXPECT_EQ(host.calls, busyThenIdle(action));
    EXPECT_EQ(namesIn(folder.shots), std::vector<std::string>{"shot.bmp"});
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
    EXPECT_TRUE(namesIn(folder.copyTo).empty());
}

// A FIFO named like a screenshot, which must not hang the run.
std::shared_ptr<void> fifoInstead(const fs::path& file) {
    fs::remove(file);
    if (::mkfifo(file.c_str(), 0644) != 0) {
        throw std::runtime_error("cannot make a FIFO at " + file.string());
    }
    return nullptr;
}

std::shared_ptr<void> tooLargeToWrite(const fs::path&) {
    return std::make_shared<FileSizeLimit>(kTooLargeToWrite);
}

INSTANTIATE_TEST_SUITE_P(
    PosixFaults, FaultInOneOfFive,
    testing::Values(FaultCase{"ConvertFifo", ProcessingAction::Convert, Fault::Fifo, 2,
                              fifoInstead},
                    FaultCase{"MoveFifoFirst", ProcessingAction::Move, Fault::Fifo, 0, fifoInstead},
                    FaultCase{"MoveTooLargeToWrite", ProcessingAction::Move, Fault::TooLargeToWrite,
                              2, tooLargeToWrite},
                    FaultCase{"MoveTooLargeToWriteFirst", ProcessingAction::Move,
                              Fault::TooLargeToWrite, 0, tooLargeToWrite}),
    [](const auto& row) { return std::string(row.param.name); });

// One JPEG file too large for the disk in the middle of a folder: with many
// encoders, as with one, the run stops there and nothing made of the later
// files is written.
INSTANTIATE_TEST_SUITE_P(
    TargetFaults, Encoders,
    testing::Combine(
        testing::Values(ProcessingAction::Convert, ProcessingAction::ConvertMove),
        testing::Values(
            EncodersCase{"FourEncodersTargetTooLargeMidway",
                         {4, kDefaultMemoryBudget},
                         Failing::Target,
                         [] { return std::make_shared<FileSizeLimit>(kLargerThanOthers); }},
            EncodersCase{"NoFlushingThreadsTargetTooLargeMidway",
                         {4, kDefaultMemoryBudget, false},
                         Failing::Target,
                         [] { return std::make_shared<FileSizeLimit>(kLargerThanOthers); }})),
    [](const auto& row) {
        return actionName(std::get<0>(row.param)) + std::get<1>(row.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Links, MoveOntoItself,
                         testing::Values(SelfCase{"ThroughSymlink",
                                                  [](const fs::path& shots, const fs::path& temp) {
                                                      fs::create_directory_symlink(shots,
                                                                                   temp / "link");
                                                      return (temp / "link").string();
                                                  }}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace vantrel::watch::test
