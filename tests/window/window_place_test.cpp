// SPDX-License-Identifier: MIT
// Where the options window opens: centred in the free part of the screen, and never with its
// caption bar out of reach.

#include "window/window_place.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace vantrel::window::test {
namespace {

struct PlaceCase {
    const char* name;
    int width;
    int height;
    ScreenRect available;
    ScreenPoint place;
};

void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

std::string caseName(const testing::TestParamInfo<PlaceCase>& param) {
    return param.param.name;
}

class Place : public testing::TestWithParam<PlaceCase> {};

TEST_P(Place, CentresInTheFreeAreaAndKeepsTheCaptionBarOnTheScreen) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(centredPlace(c.width, c.height, c.available), c.place);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Place,
    testing::Values(
        PlaceCase{"CentredOnAScreenItFits", 378, 517, {0, 0, 1280, 1024}, {451, 253}},
        // A panel at the top leaves the area below it.
        PlaceCase{"CentredBelowAPanel", 378, 517, {0, 32, 1280, 992}, {451, 269}},
        // A second screen left of or above the first one has negative coordinates.
        PlaceCase{
            "CentredOnAScreenLeftOfThePrimary", 378, 517, {-1920, -200, 1920, 1080}, {-1149, 81}},
        // 800 x 480 at scale 2: 400 x 240 for the toolkit, less than the window's height.
        PlaceCase{"TallerThanTheScreenStartsAtItsTop", 378, 517, {0, 0, 400, 240}, {11, 0}},
        PlaceCase{"TallerThanTheAreaBelowAPanelStartsBelowThePanel",
                  378,
                  517,
                  {0, 24, 400, 216},
                  {11, 24}},
        PlaceCase{"WiderThanTheScreenStartsAtItsLeft", 378, 517, {0, 0, 320, 600}, {0, 41}},
        PlaceCase{"LargerThanAScreenWithNegativeCoordinates",
                  378,
                  517,
                  {-320, -240, 320, 240},
                  {-320, -240}}),
    caseName);

} // namespace
} // namespace vantrel::window::test
