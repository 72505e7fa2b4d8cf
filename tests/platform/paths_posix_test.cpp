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

TEST_P(PathParts, SplitAtTheLastSlash) {
    EXPECT_EQ(vantrel::platform::folderOf(GetParam().path), GetParam().folder);
    EXPECT_EQ(vantrel::platform::folderPrefixOf(GetParam().path), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathParts,
    testing::Values(
        PathCase{"NestedFile", "/opt/vantrel/bin/vantrel", "/opt/vantrel/bin", "/opt/vantrel/bin/"},
        PathCase{"RelativeFile", "ScreenShots/Shot00001.bmp", "ScreenShots", "ScreenShots/"},
        // The root is opened as "/", not as "".
        PathCase{"FileUnderTheRoot", "/vantrel", "/", "/"},
        // A bare name is in the current folder, opened as "." and added to nothing.
        PathCase{"BareName", "vantrel.ini", ".", ""},
        // A folder chosen with its "/" and joined by plain concatenation.
        PathCase{"DoubledSlash", "/games/ut2004//ScreenShots", "/games/ut2004/", "/games/ut2004//"},
        // Windows' separator is part of a name here.
        PathCase{"BackslashInAName", "/shots/a\\b.bmp", "/shots", "/shots/"}),
    [](const testing::TestParamInfo<PathCase>& row) { return row.param.name; });

} // namespace
