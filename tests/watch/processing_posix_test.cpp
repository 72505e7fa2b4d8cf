#include "processing_fixture.h"

#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Processing where a write stops part way, as on a full disk (a lowered file
// size limit), and copy-to folders reached through a symbolic link.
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
        completed = ProcessScreenshots(action, host);
    }

    EXPECT_FALSE(completed);
    EXPECT_EQ(host.calls, busyThenIdle(action));
    EXPECT_EQ(namesIn(folder.shots), std::vector<std::string>{"shot.bmp"});
    EXPECT_EQ(readBytes(folder.shots / "shot.bmp"), bmp);
    EXPECT_TRUE(namesIn(folder.copyTo).empty());
}

INSTANTIATE_TEST_SUITE_P(WriteFaults, FailureAtThirdOfFive,
                         testing::Values(FaultCase{
                             "MoveTooLargeToWrite", ProcessingAction::Move, Fault::TooLargeToWrite,
                             [](const fs::path&) -> std::shared_ptr<void> {
                                 return std::make_shared<FileSizeLimit>(kTooLargeToWrite);
                             }}),
                         [](const auto& row) { return std::string(row.param.name); });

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
