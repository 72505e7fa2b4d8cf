// SPDX-License-Identifier: MIT
// The read-only state of targets as the file attributes show it.

#include "source_handling_fixture.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vantrel::watch::test {
namespace {

using vantrel::test::modifiedTime;
using vantrel::test::setModifiedTime;

TEST_P(CopiedState, OnlyACopyKeepsTheReadOnlyAttribute) {
    const ProcessingAction action = GetParam();
    const fs::path source = folder.shots / "shot.bmp";
    writeBytes(source, bmpFile(makePicture(24, 16, 1)));
    setModifiedTime(source, kCaptureTime);
    // SetFileAttributesW returns nonzero on success, so the test stops here if the source could
    // not be made read-only, because the attribute check below would then prove nothing.
    ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(ProcessScreenshots(action, host).completed());

    // The read-only source is expected to be still in place after every action, Move included.
    EXPECT_TRUE(fs::exists(source));
    const DWORD attributes = GetFileAttributesW(targetOf(action, "shot.bmp").c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this guard a missing target would seem
    // to carry the read-only bit.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    // The read-only bit must be on the target for Move and off for every other action.
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_READONLY) != 0, action == ProcessingAction::Move);
    // The capture time given to the source must also be on the target.
    EXPECT_EQ(modifiedTime(targetOf(action, "shot.bmp")), kCaptureTime);
}

INSTANTIATE_TEST_SUITE_P(Actions, CopiedState, testing::ValuesIn(kAllActions),
                         [](const auto& row) { return actionName(row.param); });

} // namespace
} // namespace vantrel::watch::test
