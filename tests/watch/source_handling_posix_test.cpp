// SPDX-License-Identifier: MIT
// The read-only state of targets as the permission bits show it.

#include "source_handling_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vantrel::watch::test {
namespace {

using vantrel::test::modifiedTime;
using vantrel::test::permissions;
using vantrel::test::setModifiedTime;

// The source is made read-only and the umask set to 022. Move's target then keeps the source's
// 0444, while a converted target is a new file created as 0644.
TEST_P(CopiedState, OnlyACopyKeepsTheReadOnlyState) {
    const ProcessingAction action = GetParam();
    const fs::path source = folder.shots / "shot.bmp";
    writeBytes(source, bmpFile(makePicture(24, 16, 1)));
    setModifiedTime(source, kCaptureTime);
    fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const mode_t oldMask = ::umask(022);
    // The umask is put back before any assertion, so a failing check cannot leave it changed for
    // later tests.
    const bool completed = ProcessScreenshots(action, host).completed();
    ::umask(oldMask);

    ASSERT_TRUE(completed);
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(permissions(targetOf(action, "shot.bmp")),
              action == ProcessingAction::Move ? 0444u : 0644u);
    // Every action keeps the source's modified time on its target.
    EXPECT_EQ(modifiedTime(targetOf(action, "shot.bmp")), kCaptureTime);
}

INSTANTIATE_TEST_SUITE_P(Actions, CopiedState, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

} // namespace
} // namespace vantrel::watch::test
