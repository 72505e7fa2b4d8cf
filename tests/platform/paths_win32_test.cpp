// SPDX-License-Identifier: MIT
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
    const char* name;
    std::string path;
    std::string folder; // as opened
    std::string prefix; // as a name is added to it
};

class PathParts : public testing::TestWithParam<PathCase> {};

TEST_P(PathParts, SplitAtTheLastSeparator) {
    EXPECT_EQ(vantrel::platform::folderOf(GetParam().path), GetParam().folder);
    EXPECT_EQ(vantrel::platform::folderPrefixOf(GetParam().path), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathParts,
    testing::Values(PathCase{"Backslashes", "C:\\Games\\UT2004\\vantrel.ini", "C:\\Games\\UT2004",
                             "C:\\Games\\UT2004\\"},
                    PathCase{"ForwardSlashes", "C:/Games/ScreenShots/Shot.bmp",
                             "C:/Games/ScreenShots", "C:/Games/ScreenShots/"},
                    // A drive's root is opened with its separator: "C:" alone is the drive's
                    // current folder.
                    PathCase{"FileOnADriveRoot", "C:\\vantrel.ini", "C:\\", "C:\\"},
                    PathCase{"FileOnTheCurrentDriveRoot", "\\vantrel.ini", "\\", "\\"},
                    PathCase{"FileOnAShare", "\\\\server\\share\\vantrel.ini", "\\\\server\\share",
                             "\\\\server\\share\\"},
                    PathCase{"BareName", "vantrel.ini", ".", ""}),
    [](const testing::TestParamInfo<PathCase>& row) { return row.param.name; });

// "C:vantrel.exe" is in drive C's current folder: a file beside it is "C:" + name.
TEST(FolderPrefixOf, KeepsADriveWithoutASeparator) {
    EXPECT_EQ(vantrel::platform::folderPrefixOf("C:vantrel.exe"), "C:");
}

} // namespace
