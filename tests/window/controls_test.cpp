// SPDX-License-Identifier: MIT
// The handlers of the compression slider and of the two folder buttons.

#include "scripted_view.h"

#include "window/options_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vantrel::window::test {
namespace {

// The edit gets std::to_string of the position, for example 7 gives "7", with no padding or
// percent sign.
TEST(Compression, ChangeShowsThePositionAsAPlainNumber) {
    ScriptedView view;
    TFrmVantrel form(view);
    for (const int position : {0, 7, 40, 100}) {
        view.position = position;
        form.TrackBarJpgCompressionChange();
        EXPECT_EQ(view.edits[Edit::editJpgCompression], std::to_string(position));
    }
}

// Entering the slider must record exactly one view call, "focus window", and nothing else.
TEST(Compression, EnteringTheSliderHandsTheFocusToTheWindow) {
    ScriptedView view;
    TFrmVantrel form(view);
    form.TrackBarJpgCompressionEnter();
    EXPECT_EQ(view.calls, std::vector<std::string>{"focus window"});
}

// The view starts with values unlike the defaults, so each expectation proves showInitialValues
// wrote it: spin 250, slider 25, edit "25", Convert selected, Disabled and start-minimized
// cleared.
TEST(InitialValues, TheSettingsDefaultsAndTheFirstAction) {
    ScriptedView view;
    TFrmVantrel form(view);
    view.spinValue = 1;
    view.position = 0;
    view.edits[Edit::editJpgCompression] = "";
    view.checks[Check::RadButConvertSreenshots] = false;
    view.checks[Check::RadButDisabled] = true;

    form.showInitialValues();

    EXPECT_EQ(view.spinValue, 250);
    EXPECT_EQ(view.position, 25);
    EXPECT_EQ(view.edits[Edit::editJpgCompression], "25");
    EXPECT_EQ(form.selectedAction(), settings::ProcessingAction::Convert);
    EXPECT_FALSE(view.checks[Check::RadButDisabled]);
    EXPECT_FALSE(view.checks[Check::ChkBoxStartupMinimized]);
    // The values are set through the view's fields, so none of this records a call.
    EXPECT_TRUE(view.calls.empty());
}

// One browse button: its handler as a member pointer, the dialog title expected in the call, the
// edit it owns, that edit's text before, the folder returned (std::nullopt means cancel), and the
// text expected after.
struct BrowseCase {
    const char* name;
    void (TFrmVantrel::*handler)();
    const char* title;
    Edit edit;
    std::string before;
    std::optional<std::string> chosen;
    std::string after;
};

void PrintTo(const BrowseCase& c, std::ostream* out) {
    *out << c.name;
}

class Browse : public testing::TestWithParam<BrowseCase> {};

TEST_P(Browse, ShowsItsTitleAndSetsItsEditOnlyWhenAFolderIsChosen) {
    const BrowseCase& c = GetParam();
    ScriptedView view;
    TFrmVantrel form(view);
    view.edits[c.edit] = c.before;
    view.chosenFolder = c.chosen;
    // The other folder edit is filled with "untouched" to prove each handler writes only its own
    // edit.
    const Edit other =
        c.edit == Edit::EditUtFolder ? Edit::EditCopyScreenshotsFolder : Edit::EditUtFolder;
    view.edits[other] = "untouched";

    (form.*c.handler)();

    EXPECT_EQ(view.calls, std::vector<std::string>{std::string("browse ") + c.title});
    // The browser opens at the folder already chosen.
    EXPECT_EQ(view.browseStarts, std::vector<std::string>{c.before});
    // Any returned value replaces the edit, even an empty one. Only std::nullopt keeps the earlier
    // text.
    EXPECT_EQ(view.edits[c.edit], c.after);
    EXPECT_EQ(view.edits[other], "untouched");
}

// Compared exactly against the recorded "browse <title>" call.
constexpr char kGameTitle[] = "Select the Unreal tournament 2004 Folder";
constexpr char kCopyTitle[] = "Select the folder to save screenshots";

// ChosenWithoutAPathEmptiesTheEdit returns "", which counts as a choice rather than a cancel, so
// "/games/UT2004" is replaced by the empty text.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Browse,
    testing::Values(
        BrowseCase{"GameFolderChosen", &TFrmVantrel::ButBrowseUtFolderClick, kGameTitle,
                   Edit::EditUtFolder, "", "/games/UT2004", "/games/UT2004"},
        BrowseCase{"CopyFolderChosen", &TFrmVantrel::ButBrowseScreenshotsFolderLocationClick,
                   kCopyTitle, Edit::EditCopyScreenshotsFolder, "/old", "/home/me/shots",
                   "/home/me/shots"},
        BrowseCase{"CancelKeepsAnEarlierPath", &TFrmVantrel::ButBrowseUtFolderClick, kGameTitle,
                   Edit::EditUtFolder, "/games/UT2004", std::nullopt, "/games/UT2004"},
        BrowseCase{"CancelKeepsAnEmptyEdit", &TFrmVantrel::ButBrowseScreenshotsFolderLocationClick,
                   kCopyTitle, Edit::EditCopyScreenshotsFolder, "", std::nullopt, ""},
        BrowseCase{"ChosenWithoutAPathEmptiesTheEdit", &TFrmVantrel::ButBrowseUtFolderClick,
                   kGameTitle, Edit::EditUtFolder, "/games/UT2004", "", ""}),
    [](const testing::TestParamInfo<BrowseCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace vantrel::window::test
